// SPDX-License-Identifier: MIT
#include "platform/pictures/terminal_pictures.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <numeric>

#include "platform/pictures/picture_codes.h"

namespace qv {

bool TerminalPictures::Rect::Contains(const Rect& r) const {
  return r.col >= col && r.row >= row && r.col + r.cols <= col + cols && r.row + r.rows <= row + rows;
}

bool TerminalPictures::Rect::Meets(const Rect& r) const {
  return r.col < col + cols && col < r.col + r.cols && r.row < row + rows && row < r.row + r.rows;
}

TerminalPictures::Rect TerminalPictures::Rect::Union(const Rect& r) const {
  const int c0 = std::min(col, r.col), r0 = std::min(row, r.row);
  const int c1 = std::max(col + cols, r.col + r.cols), r1 = std::max(row + rows, r.row + r.rows);
  return {c0, r0, c1 - c0, r1 - r0};
}

TerminalPictures::TerminalPictures(PictureTerminal& terminal, std::unique_ptr<PictureEncoder> encoder,
                                   const PictureLayout& layout, PictureOptions options)
    : terminal_(terminal),
      encoder_(std::move(encoder)),
      protocol_(encoder_->Protocol()),
      options_(options),
      cell_(layout.cell),
      offered_(kPageBytes, 0),
      latest_(kPageBytes, 0) {
  if (protocol_ != PictureProtocol::kSixel) options_.sixel_over = false;
  UseLayout(layout);
  terminal_.SetReplyListener([this](std::string_view reply) { OnReply(reply); });
}

TerminalPictures::~TerminalPictures() {
  Close();
  terminal_.SetReplyListener(nullptr);
}

void TerminalPictures::UseLayout(const PictureLayout& layout) {
  layout_ = layout;
  // Parts of whole cells: two columns wide, and as high as a part may be
  // (whole sixel rows); neighbouring parts merge into rectangles.
  tile_cols_ = 2;
  tile_rows_ = std::max(layout_.row_unit, 1);
  tiles_across_ = (layout_.cols + tile_cols_ - 1) / tile_cols_;
  tiles_down_ = (layout_.rows + tile_rows_ - 1) / tile_rows_;
  dirty_.assign(static_cast<size_t>(tiles_across_) * static_cast<size_t>(tiles_down_), 0);
  canvas_stride_ = layout_.CanvasWidth();
  canvas_.assign(static_cast<size_t>(canvas_stride_) * static_cast<size_t>(layout_.CanvasHeight()), kBlack);
  scaler_.Resize(kScreenWidth, kScreenHeight, layout_.pic_w, layout_.pic_h);
}

bool TerminalPictures::Open() {
  if (open_) return true;
  if (gone_) return false;
  open_ = true;
  diff_.Forget();
  have_latest_ = false;
  have_page_ = false;
  no_room_ = false;
  relayout_ = false;
  budget_ = kRecolourBurst;
  budget_ms_ = terminal_.Millis();
  if (protocol_ == PictureProtocol::kKitty) {
    KeepRestoreCurrent();
  } else {
    terminal_.SetRestorePrefix(kCellsRestore);
  }
  terminal_.HoldTextScreen(true);
  terminal_.TakeResize();  // the size now is the size laid out for
  out_ += "\x1b[?25l";
  out_ += kClearScreen;
  FlushOutput(0);
  if (options_.worker) {
    stopping_ = false;
    have_offered_ = false;
    // Signals are for the run's own thread, whose handlers put the
    // terminal back; the worker blocks them all.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    worker_ = std::thread([this] { WorkerLoop(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  return !gone_;
}

void TerminalPictures::StopWorker() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
  // An update made but not begun is not sent at all, nor is its answer awaited.
  if (out_done_ == 0 && !out_.empty()) {
    const bool asked = out_.find(kStatusQuery) != std::string::npos;
    out_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    if (asked && answers_owed_ > 0) --answers_owed_;
  }
}

// Under mutex_.
void TerminalPictures::TakeOffered() {
  latest_.swap(offered_);
  latest_palette_ = offered_palette_;
  have_offered_ = false;
  have_page_ = true;
}

void TerminalPictures::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_ && !gone_) {
    if (relayout_) {
      // A resize goes before everything, even an update being written.
      busy_ = true;
      relayout_ = false;
      const std::optional<PictureLayout> layout = next_layout_;
      if (have_offered_) TakeOffered();
      lock.unlock();
      Relayout(layout);
      lock.lock();
      continue;
    }
    if (!out_.empty()) {
      busy_ = true;
      lock.unlock();
      FlushOutput(20);  // a slice, so that a stop is seen
      lock.lock();
      continue;
    }
    int wait_ms = 100;
    if (have_offered_ && ReadyForUpdate()) {
      wait_ms = BudgetWaitMs(offered_);
      if (wait_ms == 0) {
        busy_ = true;
        TakeOffered();
        have_latest_ = true;
        lock.unlock();
        SendUpdate();
        lock.lock();
        continue;
      }
    } else if (have_offered_) {
      // Its turn comes with the answer, or without one (lost, or none
      // asked for) after a while.
      wait_ms = std::max(PaceWaitMs(), 1);
    }
    busy_ = false;
    // Woken by a page handed over, an answer or a resize.
    wake_.wait_for(lock, std::chrono::milliseconds(wait_ms));
  }
  busy_ = false;
}

TerminalPictures::Stats TerminalPictures::GetStats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stats_;
}

bool TerminalPictures::Settled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (options_.worker) return !have_offered_ && !busy_ && !relayout_ && answers_owed_ == 0;
  return !have_latest_ && out_.empty() && answers_owed_ == 0;
}

void TerminalPictures::CutOutput() {
  if (out_done_ >= out_.size()) return;
  const bool asked = out_.find(kStatusQuery, out_done_) != std::string::npos;
  out_ = CutOff(protocol_);
  out_done_ = 0;
  if (asked) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (answers_owed_ > 0) --answers_owed_;
  }
}

void TerminalPictures::TakeDownPicture() {
  CutOutput();
  if (protocol_ == PictureProtocol::kKitty) {
    // What shows goes, and every image kept for the pulse is forgotten.
    out_ += kKittyRemove;
    out_ += frees_;
    for (const auto& [id, count] : kept_) out_ += KittyCommand("a=d,d=I,i=", id);
  }
  out_ += kClearScreen;
}

void TerminalPictures::ForgetShown() {
  diff_.Forget();
  base_.clear();
  cache_.clear();
  kept_.clear();
  frees_.clear();
  placed_.clear();
}

void TerminalPictures::Close() {
  if (!open_) return;
  StopWorker();
  open_ = false;
  const uint64_t start = terminal_.Millis();
  // An update half written is finished if the terminal takes it soon, else
  // cut off; then the picture goes.
  FlushOutput(kFinishMs);
  TakeDownPicture();
  const uint64_t deadline = start + kCloseWaitMs;
  // (These few bytes are written even when the time is up.)
  FlushOutput(std::max(static_cast<int>(deadline - std::min(deadline, terminal_.Millis())), kFinishMs));
  while (answers_owed_ > 0 && !gone_) {
    terminal_.ReadInput();
    const uint64_t now = terminal_.Millis();
    if (answers_owed_ == 0 || now >= deadline) break;
    terminal_.Wait(static_cast<int>(deadline - now), false);
  }
  answers_owed_ = 0;
  out_.clear();
  out_done_ = 0;
  have_latest_ = false;
  have_page_ = false;
  ForgetShown();
  terminal_.SetRestorePrefix(nullptr);
  terminal_.HoldTextScreen(false);
}

void TerminalPictures::CheckResize() {
  if (!terminal_.TakeResize()) return;
  const TerminalSize size = terminal_.Size();
  cell_ = CellSizeAfterResize(size, cell_);
  const std::optional<PictureLayout> layout = LayoutPicture(size, cell_, protocol_);
  if (options_.worker) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      relayout_ = true;
      next_layout_ = layout;
    }
    wake_.notify_one();
    return;
  }
  Relayout(layout);
}

void TerminalPictures::Relayout(const std::optional<PictureLayout>& layout) {
  // What is being written is cut off; what shows goes; the page is sent
  // whole at the new size.
  TakeDownPicture();
  ForgetShown();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++stats_.layouts;
  }
  no_room_ = !layout;
  if (layout) {
    UseLayout(*layout);
    if (have_page_) {
      have_latest_ = true;
      SendUpdate();  // not held up by an answer owed: the screen is blank now
      return;
    }
  } else {
    const TerminalSize size = terminal_.Size();
    std::string notice = "Make the terminal larger to see the chart (now " + std::to_string(size.cols) + " x " +
                         std::to_string(size.rows) + ")";
    if (size.cols > 0 && notice.size() > static_cast<size_t>(size.cols)) notice.resize(static_cast<size_t>(size.cols));
    out_ += notice;
  }
  if (protocol_ == PictureProtocol::kKitty && open_) KeepRestoreCurrent();
  FlushOutput(0);
}

void TerminalPictures::Present(const uint8_t* pixels, const Palette& palette) {
  if (!open_ || gone_) return;
  if (options_.worker) {
    terminal_.ReadInput();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (have_offered_) ++stats_.skipped;
      std::memcpy(offered_.data(), pixels, kPageBytes);
      offered_palette_ = palette;
      have_offered_ = true;
    }
    wake_.notify_one();
    CheckResize();
    return;
  }
  if (have_latest_) ++stats_.skipped;
  std::memcpy(latest_.data(), pixels, kPageBytes);
  latest_palette_ = palette;
  have_latest_ = true;
  have_page_ = true;
  CheckResize();
  Service(0);
}

void TerminalPictures::Elapse(int ms) {
  if (!options_.worker) {
    CheckResize();
    Service(ms);
  } else if (open_) {
    terminal_.ReadInput();  // the answers the worker waits for
    CheckResize();
  }
}

void TerminalPictures::OnReply(std::string_view reply) {
  if (reply != kStatusOk) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (answers_owed_ > 0) --answers_owed_;
  }
  wake_.notify_one();
}

// With the worker, called under mutex_.
int TerminalPictures::PaceWaitMs() {
  const uint64_t limit = options_.status_reports ? kAnswerTimeoutMs : kUnpacedMs;
  const uint64_t since = terminal_.Millis() - last_update_ms_;
  return since >= limit ? 0 : static_cast<int>(limit - since);
}

// With the worker, called under mutex_.
bool TerminalPictures::ReadyForUpdate() {
  if (stats_.updates == 0) return true;
  if (options_.status_reports && answers_owed_ == 0) return true;
  return PaceWaitMs() == 0;
}

int TerminalPictures::BudgetWaitMs(const std::vector<uint8_t>& page) {
  const uint64_t now = terminal_.Millis();
  const int rate = options_.recolour_bytes_per_second;
  budget_ = std::min<double>(kRecolourBurst, budget_ + static_cast<double>(now - budget_ms_) * rate / 1000);
  budget_ms_ = now;
  if (rate <= 0 || budget_ >= 0 || no_room_) return 0;
  // Only a change of colours waits for the budget.
  if (!diff_.HaveShown() || std::memcmp(page.data(), diff_.Shown(), kPageBytes) != 0) return 0;
  return std::max(1, static_cast<int>(-budget_ * 1000 / rate) + 1);
}

void TerminalPictures::Service(int budget_ms) {
  if (!open_ || gone_) return;
  const uint64_t deadline = terminal_.Millis() + static_cast<uint64_t>(std::max(budget_ms, 0));
  for (;;) {
    terminal_.ReadInput();
    FlushOutput(0);
    if (gone_) return;
    const bool writing = out_done_ < out_.size();
    int budget_wait = 0;
    if (have_latest_ && !writing && ReadyForUpdate()) {
      budget_wait = BudgetWaitMs(latest_);
      if (budget_wait == 0) {
        SendUpdate();
        continue;
      }
    }
    const uint64_t now = terminal_.Millis();
    if (now >= deadline || (!writing && !have_latest_)) return;
    uint64_t wait = deadline - now;
    if (budget_wait > 0) {
      wait = std::min<uint64_t>(wait, static_cast<uint64_t>(budget_wait));
    } else if (!writing) {
      // Waiting for the terminal's answer, or for the next unpaced slot.
      wait = std::min<uint64_t>(wait, static_cast<uint64_t>(PaceWaitMs()));
    }
    terminal_.Wait(static_cast<int>(wait), writing);
  }
}

void TerminalPictures::FlushOutput(int wait_ms) {
  if (out_done_ < out_.size() && !gone_) {
    size_t written = 0;
    if (!terminal_.Write(std::string_view(out_).substr(out_done_), wait_ms, &written)) gone_ = true;
    out_done_ += written;
  }
  if (out_done_ >= out_.size() || gone_) {
    out_.clear();
    out_done_ = 0;
  }
}

}  // namespace qv
