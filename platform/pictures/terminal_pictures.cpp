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

namespace qv {

namespace {

constexpr size_t kPageBytes = static_cast<size_t>(kScreenWidth) * kScreenHeight;
constexpr uint32_t kBlack = 0xFF000000u;

// Written when the terminal is put back while a picture is shown. The string
// terminator first ends any image the terminal is still reading, then an
// update in progress is ended.
constexpr char kKittyRestore[] = "\x1b\\\x1b[?2026l\x1b_Ga=d,d=A,q=2\x1b\\\x1b[0m\x1b[H\x1b[2J";
constexpr char kCellsRestore[] = "\x1b\\\x1b[?2026l\x1b[0m\x1b[H\x1b[2J";
// An update is shown whole where the terminal can hold it back until it is
// complete (synchronized output); other terminals ignore these.
constexpr char kBeginUpdate[] = "\x1b[?2026h";
constexpr char kEndUpdate[] = "\x1b[?2026l";
constexpr char kKittyRemove[] = "\x1b_Ga=d,d=A,q=2\x1b\\";
constexpr char kClearScreen[] = "\x1b[0m\x1b[H\x1b[2J";
constexpr char kStatusQuery[] = "\x1b[5n";
constexpr std::string_view kStatusOk = "\x1b[0n";

std::string KittyCommand(const char* keys, uint32_t id) {
  return std::string("\x1b_G") + keys + std::to_string(id) + ",q=2\x1b\\";
}
std::string CursorTo(int row, int col) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H"; }

// Updates larger than this are not held back whole: terminals give up
// holding back that much.
constexpr size_t kSyncLimit = 256 * 1024;


}  // namespace

TerminalPictures::TerminalPictures(PictureTerminal& terminal, std::unique_ptr<PictureEncoder> encoder,
                                   const PictureLayout& layout, bool status_reports, bool worker)
    : terminal_(terminal),
      encoder_(std::move(encoder)),
      protocol_(encoder_->Protocol()),
      layout_(layout),
      status_reports_(status_reports),
      use_worker_(worker),
      offered_(kPageBytes, 0),
      latest_(kPageBytes, 0) {
  // Kitty keeps a picture as an image of its own, and every image it shows
  // costs it time to draw: the page is one image, sent again when it
  // changes (and kept, for the colours the pulse comes back to). The others
  // paint cells, so small tiles merge into rectangles of what changed.
  if (protocol_ == PictureProtocol::kKitty) {
    tile_cols_ = layout_.cols;
    tile_rows_ = layout_.rows;
  } else {
    tile_cols_ = 2;
    tile_rows_ = RowUnit(protocol_, layout_.cell.height);
  }
  tiles_across_ = (layout_.cols + tile_cols_ - 1) / tile_cols_;
  tiles_down_ = (layout_.rows + tile_rows_ - 1) / tile_rows_;
  dirty_.assign(static_cast<size_t>(tiles_across_) * static_cast<size_t>(tiles_down_), 0);
  tile_image_.assign(dirty_.size(), 0);
  canvas_stride_ = layout_.CanvasWidth();
  canvas_.assign(static_cast<size_t>(canvas_stride_) * static_cast<size_t>(layout_.CanvasHeight()), kBlack);
  scaler_.Resize(kScreenWidth, kScreenHeight, layout_.pic_w, layout_.pic_h);
  terminal_.SetReplyListener([this](std::string_view reply) { OnReply(reply); });
}

TerminalPictures::~TerminalPictures() {
  Close();
  terminal_.SetReplyListener(nullptr);
}

bool TerminalPictures::Open() {
  if (open_) return true;
  if (gone_) return false;
  open_ = true;
  diff_.Forget();
  have_latest_ = false;
  terminal_.SetRestorePrefix(protocol_ == PictureProtocol::kKitty ? kKittyRestore : kCellsRestore);
  terminal_.HoldTextScreen(true);
  out_ += "\x1b[?25l";
  out_ += kClearScreen;
  FlushOutput(0);
  if (use_worker_) {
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
    out_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    if (status_reports_ && answers_owed_ > 0) --answers_owed_;
  }
}

void TerminalPictures::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_ && !gone_) {
    if (!out_.empty()) {
      busy_ = true;
      lock.unlock();
      FlushOutput(20);  // a slice, so that a stop is seen
      lock.lock();
      continue;
    }
    if (have_offered_ && ReadyForUpdate()) {
      busy_ = true;
      latest_.swap(offered_);
      latest_palette_ = offered_palette_;
      have_offered_ = false;
      have_latest_ = true;
      lock.unlock();
      SendUpdate();
      lock.lock();
      continue;
    }
    busy_ = false;
    // Woken by a page handed over or an answer; a page waiting also when
    // its turn comes without an answer (one lost, or none asked for).
    int wait_ms = 100;
    if (have_offered_) {
      const uint64_t limit = status_reports_ ? kAnswerTimeoutMs : kUnpacedMs;
      const uint64_t since = terminal_.Millis() - last_update_ms_;
      wait_ms = since >= limit ? 1 : static_cast<int>(limit - since);
    }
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
  if (use_worker_) return !have_offered_ && !busy_ && answers_owed_ == 0;
  return !have_latest_ && out_.empty() && answers_owed_ == 0;
}

void TerminalPictures::Close() {
  if (!open_) return;
  StopWorker();
  open_ = false;
  // An image half written is finished first, then the picture goes.
  FlushOutput(kCloseWaitMs);
  if (protocol_ == PictureProtocol::kKitty) {
    // What shows goes, and every image kept for the pulse is forgotten.
    out_ += kKittyRemove;
    out_ += frees_;
    for (const auto& [id, count] : kept_)
      if (std::find(tile_image_.begin(), tile_image_.end(), id) == tile_image_.end())
        out_ += KittyCommand("a=d,d=I,i=", id);
  }
  out_ += kClearScreen;
  FlushOutput(kCloseWaitMs);
  const uint64_t deadline = terminal_.Millis() + kCloseWaitMs;
  while (answers_owed_ > 0 && !gone_) {
    terminal_.ReadInput();
    const uint64_t now = terminal_.Millis();
    if (answers_owed_ == 0 || now >= deadline) break;
    terminal_.Wait(static_cast<int>(deadline - now), false);
  }
  answers_owed_ = 0;
  out_.clear();
  out_done_ = 0;
  diff_.Forget();
  have_latest_ = false;
  cache_.clear();
  kept_.clear();
  frees_.clear();
  std::fill(tile_image_.begin(), tile_image_.end(), 0);
  terminal_.SetRestorePrefix(nullptr);
  terminal_.HoldTextScreen(false);
}

void TerminalPictures::Present(const uint8_t* pixels, const Palette& palette) {
  if (!open_ || gone_) return;
  if (use_worker_) {
    terminal_.ReadInput();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (have_offered_) ++stats_.skipped;
      std::memcpy(offered_.data(), pixels, kPageBytes);
      offered_palette_ = palette;
      have_offered_ = true;
    }
    wake_.notify_one();
    return;
  }
  if (have_latest_) ++stats_.skipped;
  std::memcpy(latest_.data(), pixels, kPageBytes);
  latest_palette_ = palette;
  have_latest_ = true;
  Service(0);
}

void TerminalPictures::Elapse(int ms) {
  if (!use_worker_) {
    Service(ms);
  } else if (open_) {
    terminal_.ReadInput();  // the answers the worker waits for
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
bool TerminalPictures::ReadyForUpdate() {
  const uint64_t since = terminal_.Millis() - last_update_ms_;
  if (stats_.updates == 0) return true;
  if (status_reports_) return answers_owed_ == 0 || since >= kAnswerTimeoutMs;
  return since >= kUnpacedMs;
}

void TerminalPictures::Service(int budget_ms) {
  if (!open_ || gone_) return;
  const uint64_t deadline = terminal_.Millis() + static_cast<uint64_t>(std::max(budget_ms, 0));
  for (;;) {
    terminal_.ReadInput();
    FlushOutput(0);
    if (gone_) return;
    const bool writing = out_done_ < out_.size();
    if (have_latest_ && !writing && ReadyForUpdate()) {
      SendUpdate();
      continue;
    }
    const uint64_t now = terminal_.Millis();
    if (now >= deadline || (!writing && !have_latest_)) return;
    uint64_t wait = deadline - now;
    if (!writing) {
      // Waiting for the terminal's answer, or for the next unpaced slot.
      const uint64_t since = now - last_update_ms_;
      const uint64_t limit = status_reports_ ? kAnswerTimeoutMs : kUnpacedMs;
      wait = std::min<uint64_t>(wait, since >= limit ? 0 : limit - since);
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

void TerminalPictures::MarkSource(int x0, int x1, int y0, int y1) {
  const PictureLayout& l = layout_;
  // One more pixel each way: the scaled edges blend with the neighbours.
  auto to_out = [](int v, int size, int out_size) { return static_cast<int>(static_cast<int64_t>(v) * out_size / size); };
  const int ox0 = std::max(0, l.pic_x + to_out(x0, kScreenWidth, l.pic_w) - 1);
  const int ox1 = std::min(l.CanvasWidth(), l.pic_x + to_out(x1 + 1, kScreenWidth, l.pic_w) + 2);
  const int oy0 = std::max(0, l.pic_y + to_out(y0, kScreenHeight, l.pic_h) - 1);
  const int oy1 = std::min(l.CanvasHeight(), l.pic_y + to_out(y1 + 1, kScreenHeight, l.pic_h) + 2);
  if (ox1 <= ox0 || oy1 <= oy0) return;
  const int tc0 = ox0 / l.cell.width / tile_cols_;
  const int tc1 = (ox1 - 1) / l.cell.width / tile_cols_;
  const int tr0 = oy0 / l.cell.height / tile_rows_;
  const int tr1 = (oy1 - 1) / l.cell.height / tile_rows_;
  for (int tr = tr0; tr <= tr1 && tr < tiles_down_; ++tr)
    for (int tc = tc0; tc <= tc1 && tc < tiles_across_; ++tc)
      dirty_[static_cast<size_t>(tr) * static_cast<size_t>(tiles_across_) + static_cast<size_t>(tc)] = 1;
}

void TerminalPictures::MarkChanges() {
  const PageChanges changes = diff_.Take(latest_.data(), latest_palette_);
  if (changes.everything) {
    std::fill(dirty_.begin(), dirty_.end(), 1);
    ClearCache();
    return;
  }
  if (changes.pixels_changed) ClearCache();  // other pixels: no update made before fits
  for (int y = 0; y < kScreenHeight; ++y) {
    const auto row = static_cast<size_t>(y);
    if (changes.rows[row]) MarkSource(changes.x0[row], changes.x1[row], y, y);
  }
}

std::vector<TerminalPictures::Rect> TerminalPictures::DirtyRects() const {
  std::vector<Rect> rects;
  auto clipped = [this](Rect r) {
    r.cols = std::min(r.cols, layout_.cols - r.col);
    r.rows = std::min(r.rows, layout_.rows - r.row);
    return r;
  };
  auto dirty = [this](int tr, int tc) {
    return dirty_[static_cast<size_t>(tr) * static_cast<size_t>(tiles_across_) + static_cast<size_t>(tc)] != 0;
  };
  if (protocol_ == PictureProtocol::kKitty) {
    for (int tr = 0; tr < tiles_down_; ++tr)
      for (int tc = 0; tc < tiles_across_; ++tc)
        if (dirty(tr, tc)) rects.push_back(clipped({tc * tile_cols_, tr * tile_rows_, tile_cols_, tile_rows_}));
    return rects;
  }
  // Runs of tiles in each tile row; a run that continues the same run of
  // the row above makes that rectangle taller.
  std::vector<Rect> open;
  for (int tr = 0; tr < tiles_down_; ++tr) {
    std::vector<Rect> next;
    for (int tc = 0; tc < tiles_across_;) {
      if (!dirty(tr, tc)) {
        ++tc;
        continue;
      }
      int end = tc;
      while (end < tiles_across_ && dirty(tr, end)) ++end;
      Rect run{tc * tile_cols_, tr * tile_rows_, (end - tc) * tile_cols_, tile_rows_};
      auto same = std::find_if(open.begin(), open.end(),
                               [&](const Rect& r) { return r.col == run.col && r.cols == run.cols; });
      if (same != open.end()) {
        run.row = same->row;
        run.rows = same->rows + tile_rows_;
        open.erase(same);
      }
      next.push_back(run);
      tc = end;
    }
    for (const Rect& r : open) rects.push_back(clipped(r));
    open = std::move(next);
  }
  for (const Rect& r : open) rects.push_back(clipped(r));
  return rects;
}

void TerminalPictures::Render(const std::vector<Rect>& rects) {
  const PictureLayout& l = layout_;
  uint32_t colours[16];
  for (size_t i = 0; i < 16; ++i) colours[i] = kBlack | EgaToRgb(latest_palette_[i]);
  // Every canvas row the parts cover, each scaled once.
  std::vector<uint8_t> rows(static_cast<size_t>(l.rows), 0);
  for (const Rect& r : rects) std::fill_n(rows.begin() + r.row, r.rows, uint8_t{1});
  for (int cell_row = 0; cell_row < l.rows; ++cell_row) {
    if (!rows[static_cast<size_t>(cell_row)]) continue;
    const int y0 = std::max(cell_row * l.cell.height, l.pic_y);
    const int y1 = std::min((cell_row + 1) * l.cell.height, l.pic_y + l.pic_h);
    for (int y = y0; y < y1; ++y) {
      uint32_t* row =
          &canvas_[static_cast<size_t>(y) * static_cast<size_t>(canvas_stride_) + static_cast<size_t>(l.pic_x)];
      scaler_.ScaleRow(latest_.data(), colours, row, y - l.pic_y);
    }
  }
}

void TerminalPictures::Encode(const Rect& rect, std::string& out) {
  const PictureLayout& l = layout_;
  const int x = rect.col * l.cell.width;
  const int y = rect.row * l.cell.height;
  const int w = rect.cols * l.cell.width;
  const int h = std::min(rect.rows * l.cell.height, l.CanvasHeight() - y);
  out += CursorTo(l.row + rect.row + 1, l.col + rect.col + 1);
  const uint32_t* pixels = &canvas_[static_cast<size_t>(y) * static_cast<size_t>(canvas_stride_) + static_cast<size_t>(x)];
  const uint32_t id = protocol_ == PictureProtocol::kKitty ? next_image_++ : 0;
  encoder_->Encode(pixels, w, h, canvas_stride_, rect.cols, rect.rows, id, out);
  if (protocol_ == PictureProtocol::kKitty) {
    const auto tile = static_cast<size_t>((rect.row / tile_rows_) * tiles_across_ + rect.col / tile_cols_);
    PlaceOnTile(tile, id, true, out);
    new_images_.emplace_back(tile, id);
  }
}


void TerminalPictures::DropCached(const CachedUpdate& update) {
  for (const auto& [tile, id] : update.images) {
    auto kept = kept_.find(id);
    if (kept == kept_.end() || --kept->second > 0) continue;
    kept_.erase(kept);
    if (tile_image_[tile] != id) frees_ += KittyCommand("a=d,d=I,i=", id);
  }
}

void TerminalPictures::ClearCache() {
  for (const CachedUpdate& c : cache_) DropCached(c);
  cache_.clear();
}

void TerminalPictures::PlaceOnTile(size_t tile, uint32_t id, bool transmitted, std::string& out) {
  const uint32_t old = tile_image_[tile];
  if (old == id) return;
  if (!transmitted) out += KittyCommand("a=p,C=1,i=", id);
  if (old != 0) out += KittyCommand(kept_.count(old) ? "a=d,d=i,i=" : "a=d,d=I,i=", old);
  tile_image_[tile] = id;
}

void TerminalPictures::KeepRestoreCurrent() {
  std::string text = kKittyRestore;
  for (const auto& [id, count] : kept_) {
    const std::string forget = KittyCommand("a=d,d=I,i=", id);
    if (text.size() + forget.size() >= restore_[0].size()) break;
    text += forget;
  }
  restore_at_ ^= 1;
  std::array<char, 8192>& buffer = restore_[static_cast<size_t>(restore_at_)];
  std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
  terminal_.SetRestorePrefix(buffer.data());
}

void TerminalPictures::SendUpdate() {
  MarkChanges();
  const bool any = std::find(dirty_.begin(), dirty_.end(), 1) != dirty_.end();
  const bool kitty = protocol_ == PictureProtocol::kKitty;
  std::string body = std::move(frees_);
  frees_.clear();
  auto made = std::find_if(cache_.begin(), cache_.end(), [this](const CachedUpdate& c) {
    return c.palette == latest_palette_ && c.dirty == dirty_;
  });
  if (made != cache_.end()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++stats_.reused;
    }
    if (!kitty) body += made->bytes;
    for (const auto& [tile, id] : made->images) {
      const int tr = static_cast<int>(tile) / tiles_across_, tc = static_cast<int>(tile) % tiles_across_;
      body += CursorTo(layout_.row + tr * tile_rows_ + 1, layout_.col + tc * tile_cols_ + 1);
      PlaceOnTile(tile, id, false, body);
    }
  } else if (any) {
    const std::vector<Rect> rects = DirtyRects();
    Render(rects);
    std::string made_now;
    new_images_.clear();
    for (const Rect& r : rects) Encode(r, made_now);
    if (cache_.size() == kCachedUpdates) {
      DropCached(cache_.front());
      cache_.erase(cache_.begin());
    }
    for (const auto& image : new_images_) ++kept_[image.second];
    cache_.push_back({latest_palette_, dirty_, kitty ? std::string() : made_now, new_images_});
    body += made_now;
  }
  if (kitty && open_) KeepRestoreCurrent();
  std::fill(dirty_.begin(), dirty_.end(), 0);
  have_latest_ = false;
  if (body.empty()) return;  // nothing on the screen changes
  std::string update;
  if (body.size() < kSyncLimit) {
    update = kBeginUpdate + body + kEndUpdate;
  } else {
    update = std::move(body);
  }
  if (status_reports_) update += kStatusQuery;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (status_reports_) ++answers_owed_;
    last_update_ms_ = terminal_.Millis();
    ++stats_.updates;
  }
  out_ += update;
  FlushOutput(0);
}

}  // namespace qv
