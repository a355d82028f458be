// Pictures in the terminal: what the terminal's answers say, where the
// picture goes, the display that sends only what changed at the terminal's
// pace (on a terminal the test plays), and the libchafa encoders, whose
// output is decoded again and compared with what went in.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "chart/draw/fanfare.h"
#include "chart/draw/chart_screen.h"
#include "platform/pictures/chafa/chafa_encoder.h"
#include "platform/pictures/terminal_pictures.h"
#include "tests/draw_support.h"

namespace qv {
namespace {

// ---- what the terminal says ------------------------------------------------

TEST(TerminalGraphics, AnswersSayWhatTheTerminalShows) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    unsigned environment;
    PictureProtocol want;
  };
  const unsigned kitty_env = ProtocolBit(PictureProtocol::kKitty);
  const unsigned iterm_env = ProtocolBit(PictureProtocol::kIterm2);
  const Case cases[] = {
      {"xterm as a VT340", {"\x1b[0n", "\x1b[?63;1;2;4;6;9;15;16;22;28c"}, 0, PictureProtocol::kSixel},
      {"mlterm", {"\x1b[4;770;1000t", "\x1b[6;22;10t", "\x1b[?63;1;2;3;4;6;7;15;18;22;29c"}, 0,
       PictureProtocol::kSixel},
      {"kitty", {"\x1b_Gi=31;OK\x1b\\", "\x1b[6;20;9t", "\x1b[?62;c"}, kitty_env, PictureProtocol::kKitty},
      {"kitty query refused", {"\x1b_Gi=31;ENOTSUPPORTED:\x1b\\", "\x1b[?62;c"}, 0, PictureProtocol::kNone},
      {"plain xterm", {"\x1b[?64;1;2;6;9;15;18;21;22c"}, 0, PictureProtocol::kNone},
      {"the Linux console", {"\x1b[?6c"}, 0, PictureProtocol::kNone},
      {"class 4 is not sixel", {"\x1b[?4;6c"}, 0, PictureProtocol::kNone},
      {"iTerm2 named by the environment", {"\x1b[?62;4c"}, iterm_env, PictureProtocol::kIterm2},
      {"kitty named, no answer at all", {}, kitty_env, PictureProtocol::kKitty},
      {"kitty named, but the terminal says no", {"\x1b[?62;c"}, kitty_env, PictureProtocol::kNone},
      {"silence", {}, 0, PictureProtocol::kNone},
  };
  for (const Case& c : cases) {
    TerminalGraphics info;
    bool closed = false;
    for (const std::string& a : c.answers) closed = TakeGraphicsAnswer(a, info) || closed;
    EXPECT_EQ(closed, info.answered) << c.name;
    EXPECT_EQ(ChooseProtocol(info, c.environment), c.want) << c.name;
  }
  TerminalGraphics info;
  TakeGraphicsAnswer("\x1b[6;20;9t", info);
  TakeGraphicsAnswer("\x1b[4;700;900t", info);
  TakeGraphicsAnswer("\x1b[0n", info);
  EXPECT_EQ(info.cell_width, 9);
  EXPECT_EQ(info.cell_height, 20);
  EXPECT_EQ(info.width_px, 900);
  EXPECT_EQ(info.height_px, 700);
  EXPECT_TRUE(info.status_reports);
}

TEST(TerminalGraphics, CellSizeFromWhatIsTold) {
  struct Case {
    const char* name;
    TerminalSize size;
    TerminalGraphics info;
    CellSize want;
  };
  TerminalGraphics told_cell;
  told_cell.cell_width = 9;
  told_cell.cell_height = 20;
  TerminalGraphics told_area;
  told_area.width_px = 1000;
  told_area.height_px = 770;
  const Case cases[] = {
      {"the cell size answer wins", {100, 35, 604, 459}, told_cell, {9, 20, true}},
      {"the tty's pixels, borders dropped", {100, 35, 604, 459}, {}, {6, 13, true}},
      {"the text area answer", {100, 35, 0, 0}, told_area, {10, 22, true}},
      {"nothing told", {100, 35, 0, 0}, {}, {8, 16, false}},
  };
  for (const Case& c : cases) {
    const CellSize got = CellSizeFor(c.size, c.info);
    EXPECT_EQ(got.width, c.want.width) << c.name;
    EXPECT_EQ(got.height, c.want.height) << c.name;
    EXPECT_EQ(got.measured, c.want.measured) << c.name;
  }
}

TEST(PictureLayout, TheFourToThreePictureFitsCentredInWholeCells) {
  struct Case {
    const char* name;
    TerminalSize size;
    CellSize cell;
    PictureProtocol protocol;
  };
  const Case cases[] = {
      {"xterm 6 x 13, sixel", {100, 35, 604, 459}, {6, 13, true}, PictureProtocol::kSixel},
      {"mlterm 10 x 22, sixel", {100, 35, 1000, 770}, {10, 22, true}, PictureProtocol::kSixel},
      {"kitty 9 x 20", {100, 35, 900, 700}, {9, 20, true}, PictureProtocol::kKitty},
      {"wide terminal, iTerm2", {200, 40, 1600, 640}, {8, 16, true}, PictureProtocol::kIterm2},
      {"huge terminal", {300, 100, 3000, 2200}, {10, 22, true}, PictureProtocol::kKitty},
  };
  for (const Case& c : cases) {
    const int unit = RowUnit(c.protocol, c.cell.height);
    const int reserved = ReservedRows(c.protocol);
    const auto l = LayoutPicture(c.size, c.cell, reserved, unit);
    ASSERT_TRUE(l) << c.name;
    // 4:3 to a pixel, inside the canvas, the canvas inside the free rows.
    EXPECT_LE(std::abs(l->pic_w * 3 - l->pic_h * 4), 4) << c.name;
    EXPECT_LE(l->pic_w, kMaxPictureWidth) << c.name;
    EXPECT_GE(l->pic_x, 0) << c.name;
    EXPECT_GE(l->pic_y, 0) << c.name;
    EXPECT_LE(l->pic_x + l->pic_w, l->CanvasWidth()) << c.name;
    EXPECT_LE(l->pic_y + l->pic_h, l->CanvasHeight()) << c.name;
    EXPECT_LT(l->CanvasWidth() - l->pic_w, c.cell.width) << c.name;
    EXPECT_GE(l->col, 0) << c.name;
    EXPECT_LE(l->col + l->cols, c.size.cols) << c.name;
    EXPECT_LE(l->row + l->rows, c.size.rows - reserved) << c.name;
    EXPECT_LE(std::abs(2 * l->col + l->cols - c.size.cols), 1) << c.name;
    // Sixel parts are whole sixel rows.
    EXPECT_EQ(l->rows % unit, 0) << c.name;
    if (c.protocol == PictureProtocol::kSixel) {
      EXPECT_EQ(unit * c.cell.height % 6, 0) << c.name;
    }
  }
  EXPECT_EQ(RowUnit(PictureProtocol::kSixel, 13), 6);
  EXPECT_EQ(RowUnit(PictureProtocol::kSixel, 22), 3);
  EXPECT_EQ(RowUnit(PictureProtocol::kSixel, 18), 1);
  EXPECT_EQ(RowUnit(PictureProtocol::kKitty, 13), 1);
  EXPECT_FALSE(LayoutPicture({20, 5, 80, 80}, {4, 16, true}, 0));  // too small to read
}

// ---- the display, on a terminal the test plays -----------------------------

class PlayedTerminal : public PictureTerminal {
 public:
  bool Write(std::string_view bytes, int, size_t* written) override {
    const size_t n = std::min(bytes.size(), room);
    if (room != std::string::npos) room -= n;
    output.append(bytes.substr(0, n));
    if (written) *written = n;
    if (answers_status) {
      for (size_t at = output.find("\x1b[5n", answered_upto); at != std::string::npos;
           at = output.find("\x1b[5n", at + 1)) {
        input.push_back("\x1b[0n");
        answered_upto = at + 4;
      }
    }
    return true;
  }
  void ReadInput() override {
    std::vector<std::string> arrived;
    arrived.swap(input);
    for (const std::string& a : arrived)
      if (listener) listener(a);
  }
  // Time passes; a terminal that was full takes `refill` more bytes a
  // millisecond.
  bool Wait(int ms, bool for_output) override {
    const int passed = for_output ? std::min(ms, 1) : ms;
    now += static_cast<uint64_t>(passed);
    if (room != std::string::npos) room += refill * static_cast<size_t>(passed);
    return false;
  }
  void SetReplyListener(std::function<void(std::string_view)> l) override { listener = std::move(l); }
  void HoldTextScreen(bool hold) override {
    held = hold;
    forgotten += hold ? 0 : 1;
  }
  void SetRestorePrefix(const char* bytes) override { restore_prefix = bytes; }
  TerminalSize Size() const override { return {100, 35, 604, 459}; }
  uint64_t Millis() override { return now; }

  std::string output;
  size_t room = std::string::npos;  // what the terminal takes before it is full
  size_t refill = 100;
  bool answers_status = false;  // answers each status query at once
  size_t answered_upto = 0;
  std::vector<std::string> input;
  std::function<void(std::string_view)> listener;
  int forgotten = 0;  // times the text screen was let go
  bool held = false;
  const char* restore_prefix = nullptr;
  uint64_t now = 1000;
};

// Notes every picture asked for; its bytes are "<picture N>", N its place
// in the log.
struct Encoded {
  int width, height, cols, rows;
  uint32_t id;
};
std::string Mark(size_t n) { return "<picture " + std::to_string(n) + ">"; }
class NotingEncoder : public PictureEncoder {
 public:
  NotingEncoder(PictureProtocol protocol, std::vector<Encoded>& log) : protocol_(protocol), log_(log) {}
  PictureProtocol Protocol() const override { return protocol_; }
  void Encode(const uint32_t*, int width, int height, int, int cols, int rows, uint32_t id,
              std::string& out) override {
    out += Mark(log_.size());
    out += std::string(static_cast<size_t>(width), '.');  // as long as a row of it
    log_.push_back({width, height, cols, rows, id});
  }

 private:
  PictureProtocol protocol_;
  std::vector<Encoded>& log_;
};

int Count(const std::string& text, std::string_view what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<uint8_t> Page(uint8_t colour = 0) {
  return std::vector<uint8_t>(static_cast<size_t>(kScreenWidth) * kScreenHeight, colour);
}

class Pictures : public ::testing::Test {
 protected:
  void Make(PictureProtocol protocol, bool status_reports = true) {
    const CellSize cell{6, 13, true};
    layout_ = *LayoutPicture(terminal_.Size(), cell, ReservedRows(protocol), RowUnit(protocol, cell.height));
    display_ = std::make_unique<TerminalPictures>(terminal_, std::make_unique<NotingEncoder>(protocol, log_), layout_,
                                                  status_reports);
    ASSERT_EQ(display_->Detect(), kVGA);
    ASSERT_TRUE(display_->Open());
  }
  void Answer() { terminal_.input.push_back("\x1b[0n"); }
  int64_t PixelsSent(size_t from = 0) const {
    int64_t sum = 0;
    for (size_t i = from; i < log_.size(); ++i) sum += int64_t{log_[i].width} * log_[i].height;
    return sum;
  }
  int64_t CanvasPixels() const { return int64_t{layout_.CanvasWidth()} * layout_.CanvasHeight(); }

  PlayedTerminal terminal_;
  std::vector<Encoded> log_;
  PictureLayout layout_;
  std::unique_ptr<TerminalPictures> display_;
  Palette palette_ = kDefaultPalette;
};

TEST_F(Pictures, TheFirstPageGoesWholeThenOnlyWhatChangedAtTheTerminalsPace) {
  Make(PictureProtocol::kSixel);
  EXPECT_NE(terminal_.output.find("\x1b[?25l"), std::string::npos);  // no cursor over the picture
  std::vector<uint8_t> page = Page();
  display_->Present(page.data(), palette_);
  EXPECT_EQ(PixelsSent(), CanvasPixels());
  for (const Encoded& e : log_) {
    EXPECT_EQ(e.height % 6, 0);  // whole sixel rows
    EXPECT_EQ(e.height, e.rows * layout_.cell.height);
  }
  EXPECT_EQ(terminal_.output.substr(terminal_.output.size() - 12), "\x1b[?2026l\x1b[5n");

  // Pages drawn before the terminal answered are not sent; only the latest.
  const size_t first = log_.size();
  for (int row : {100, 102, 104}) {
    std::fill_n(page.begin() + row * kScreenWidth, kScreenWidth, uint8_t{4});
    display_->Present(page.data(), palette_);
  }
  EXPECT_EQ(log_.size(), first);
  Answer();
  display_->Elapse(0);
  EXPECT_EQ(display_->GetStats().updates, 2);
  EXPECT_EQ(display_->GetStats().skipped, 2);
  ASSERT_GT(log_.size(), first);
  // Only the rows around the changed ones, a small part of the page.
  EXPECT_LT(PixelsSent(first), CanvasPixels() / 4);
  const std::string second = terminal_.output.substr(terminal_.output.find(Mark(first)));
  EXPECT_EQ(second.find("\x1b[5n"), second.size() - 4);
}

TEST_F(Pictures, NothingChangedSendsNothing) {
  Make(PictureProtocol::kSixel);
  const std::vector<uint8_t> page = Page(1);
  display_->Present(page.data(), palette_);
  Answer();
  const size_t bytes = terminal_.output.size();
  display_->Present(page.data(), palette_);
  display_->Elapse(10);
  EXPECT_EQ(terminal_.output.size(), bytes);
  EXPECT_EQ(display_->GetStats().updates, 1);
}

TEST_F(Pictures, ThePulseSendsTheHeadingAndTheLettersOnly) {
  for (PictureProtocol protocol : {PictureProtocol::kIterm2, PictureProtocol::kSixel}) {
    terminal_ = PlayedTerminal();
    log_.clear();
    Make(protocol);
    test::StartedGraph started;
    Graph& g = started.graph;
    DrawChartScreen(g, test::SampleChart());
    display_->Present(g.PagePixels(g.VisualPage()), g.CurrentPalette());
    // Two cycles: each colour is made once and then sent again as made.
    std::map<int, std::string> sent;  // per value, the update
    for (int cycle = 0; cycle < 2; ++cycle) {
      for (int value : kPulseCycle) {
        Answer();
        const size_t from = log_.size();
        const size_t at = terminal_.output.size();
        Palette p = g.CurrentPalette();
        p[kPulseEntry] = static_cast<uint8_t>(value);
        display_->Present(g.PagePixels(g.VisualPage()), p);
        const std::string update = terminal_.output.substr(at);
        ASSERT_FALSE(update.empty()) << value;
        EXPECT_LT(PixelsSent(from), CanvasPixels() / (protocol == PictureProtocol::kSixel ? 3 : 8));
        if (!sent.emplace(value, update).second) {
          EXPECT_EQ(log_.size(), from) << value << ": made before";
          EXPECT_EQ(sent[value], update) << value;
        }
      }
    }
    EXPECT_EQ(display_->GetStats().reused, 8);
    // Each part sent, in page rows, covers the heading (rows 4 .. 33) or the
    // letters P, E, I (206 .. 218): tightly where parts are single cell
    // rows, within whole sixel rows otherwise.
    const int unit = RowUnit(protocol, layout_.cell.height);
    const int slack = (unit * layout_.cell.height * kScreenHeight + layout_.pic_h - 1) / layout_.pic_h;
    const std::string& out = terminal_.output;
    for (size_t i = 1; i < log_.size(); ++i) {
      const size_t row_at = out.rfind("\x1b[", out.find(Mark(i)));
      ASSERT_NE(row_at, std::string::npos);
      const int screen_row = std::stoi(out.substr(row_at + 2)) - 1;  // from 0
      const int top = (screen_row - layout_.row) * layout_.cell.height - layout_.pic_y;
      const int page_top = top * kScreenHeight / layout_.pic_h;
      const int page_bottom = (top + log_[i].height) * kScreenHeight / layout_.pic_h;
      const bool heading = page_top < 34 && page_bottom > 4 && page_bottom <= 34 + slack;
      const bool letters = page_top < 219 && page_bottom > 206 && page_top >= 206 - slack && page_bottom <= 219 + slack;
      EXPECT_TRUE(heading || letters) << ProtocolName(protocol) << " " << page_top << ".." << page_bottom;
    }
    // Other pixels: made anew.
    const std::vector<uint8_t> other = Page(1);
    Answer();
    const size_t from = log_.size();
    display_->Present(other.data(), g.CurrentPalette());
    EXPECT_GT(log_.size(), from);
    display_.reset();
  }
}

TEST_F(Pictures, KittyKeepsItsImagesAndPlacesThemAgainForColoursSeenBefore) {
  Make(PictureProtocol::kKitty);
  std::vector<uint8_t> page = Page();
  page[20 * kScreenWidth + 300] = 11;  // one pixel in the colour that glows
  display_->Present(page.data(), palette_);
  // The page is one image over the whole canvas.
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].cols, layout_.cols);
  EXPECT_EQ(log_[0].rows, layout_.rows);
  EXPECT_EQ(PixelsSent(), CanvasPixels());

  // Other pixels: a new image, the old one forgotten.
  Answer();
  size_t from = log_.size();
  size_t at = terminal_.output.size();
  page[175 * kScreenWidth + 320] = 14;
  display_->Present(page.data(), palette_);
  ASSERT_EQ(log_.size(), from + 1);
  EXPECT_NE(log_[from].id, log_[0].id);
  std::string update = terminal_.output.substr(at);
  EXPECT_EQ(Count(update, "a=d,d=I,i=" + std::to_string(log_[0].id) + ","), 1) << update;

  // The glowing colour: yellow, light cyan, yellow again. The second yellow
  // places the images made for the first one again; nothing is encoded.
  std::string placed_back;
  for (int value : {62, 59, 62}) {
    Answer();
    from = log_.size();
    at = terminal_.output.size();
    Palette p = palette_;
    p[kPulseEntry] = static_cast<uint8_t>(value);
    display_->Present(page.data(), p);
    placed_back = terminal_.output.substr(at);
  }
  EXPECT_EQ(log_.size(), from);
  EXPECT_EQ(Count(placed_back, "a=p,C=1,i="), 1) << placed_back;
  EXPECT_EQ(Count(placed_back, "a=d,d=i,i="), 1) << "the light cyan image is kept: " << placed_back;
  EXPECT_EQ(placed_back.find("a=T"), std::string::npos);

  // A way out forgets what is shown and every image kept.
  ASSERT_NE(terminal_.restore_prefix, nullptr);
  const std::string prefix = terminal_.restore_prefix;
  EXPECT_NE(prefix.find("a=d,d=A"), std::string::npos);
  EXPECT_GE(Count(prefix, "a=d,d=I,i="), 1);
  at = terminal_.output.size();
  display_->Close();
  const std::string closing = terminal_.output.substr(at);
  EXPECT_NE(closing.find("a=d,d=A"), std::string::npos);
  EXPECT_GE(Count(closing, "a=d,d=I,i="), 1);
}

TEST_F(Pictures, OutputTheTerminalCannotTakeYetWaitsForTheDelays) {
  Make(PictureProtocol::kSixel);
  terminal_.answers_status = true;
  terminal_.room = 100;
  const std::vector<uint8_t> page = Page(2);
  const size_t before = terminal_.output.size();
  display_->Present(page.data(), palette_);
  EXPECT_EQ(terminal_.output.size(), before + 100);  // Present never waits
  EXPECT_EQ(terminal_.output.find("\x1b[5n"), std::string::npos);
  // A delay is used to write on; a new page waits until the last is out.
  const std::vector<uint8_t> next = Page(3);
  display_->Present(next.data(), palette_);
  EXPECT_EQ(display_->GetStats().updates, 1);
  for (int i = 0; i < 200 && display_->GetStats().updates < 2; ++i) display_->Elapse(5);
  EXPECT_EQ(display_->GetStats().updates, 2);
  EXPECT_LT(terminal_.output.find("\x1b[5n"), terminal_.output.rfind("<picture"));
}

TEST_F(Pictures, ATerminalThatNeverAnswersIsPacedByTime) {
  Make(PictureProtocol::kSixel, /*status_reports=*/false);
  std::vector<uint8_t> page = Page();
  display_->Present(page.data(), palette_);
  EXPECT_EQ(terminal_.output.find("\x1b[5n"), std::string::npos);
  page[0] = 5;
  display_->Present(page.data(), palette_);
  EXPECT_EQ(display_->GetStats().updates, 1);
  display_->Elapse(TerminalPictures::kUnpacedMs);
  EXPECT_EQ(display_->GetStats().updates, 2);
}

TEST_F(Pictures, ALostAnswerHoldsUpdatesOnlyForAMoment) {
  Make(PictureProtocol::kSixel);
  std::vector<uint8_t> page = Page();
  display_->Present(page.data(), palette_);
  page[0] = 5;
  display_->Present(page.data(), palette_);
  display_->Elapse(TerminalPictures::kAnswerTimeoutMs / 2);
  EXPECT_EQ(display_->GetStats().updates, 1);
  display_->Elapse(TerminalPictures::kAnswerTimeoutMs);
  EXPECT_EQ(display_->GetStats().updates, 2);
}

TEST_F(Pictures, ClosingRemovesThePictureAndHandsTheScreenBack) {
  for (PictureProtocol protocol : {PictureProtocol::kKitty, PictureProtocol::kSixel}) {
    terminal_ = PlayedTerminal();
    log_.clear();
    Make(protocol);
    ASSERT_NE(terminal_.restore_prefix, nullptr);  // any way out removes the picture
    EXPECT_TRUE(terminal_.held) << "the text screen stays off the picture";
    const std::string prefix = terminal_.restore_prefix;
    EXPECT_EQ(prefix.rfind("\x1b\\", 0), 0u);  // first ends an image cut off
    EXPECT_NE(prefix.find("\x1b[2J"), std::string::npos);
    const std::vector<uint8_t> page = Page(9);
    display_->Present(page.data(), palette_);
    const uint64_t start = terminal_.now;
    display_->Close();
    const std::string tail = terminal_.output.substr(terminal_.output.rfind("<picture"));
    EXPECT_EQ(tail.find("\x1b_Ga=d,d=A") != std::string::npos, protocol == PictureProtocol::kKitty);
    EXPECT_NE(tail.find("\x1b[H\x1b[2J"), std::string::npos);
    EXPECT_EQ(terminal_.restore_prefix, nullptr);
    EXPECT_EQ(terminal_.forgotten, 1);
    EXPECT_FALSE(terminal_.held);
    // The answer never came: Close waited for it, but not for ever.
    EXPECT_GE(terminal_.now - start, static_cast<uint64_t>(TerminalPictures::kCloseWaitMs) - 1);
    display_->Close();  // once is enough
    EXPECT_EQ(terminal_.forgotten, 1);
    display_.reset();
  }
}

TEST_F(Pictures, TheGraphShowsItsPagesThroughThem) {
  Make(PictureProtocol::kSixel);
  display_->Close();
  Graph graph(display_.get());
  int driver = kDetect, mode = 0;
  graph.InitGraph(driver, mode, "");
  ASSERT_EQ(driver, kVGA);
  EXPECT_NE(terminal_.restore_prefix, nullptr);  // opened again
  graph.SetPalette(3, 63);
  EXPECT_GE(display_->GetStats().updates, 1);
  graph.CloseGraph();
  EXPECT_EQ(terminal_.restore_prefix, nullptr);
}

// A terminal for the worker: what is written comes from its thread.
class LockedTerminal : public PlayedTerminal {
 public:
  bool Write(std::string_view bytes, int wait_ms, size_t* written) override {
    std::lock_guard<std::mutex> lock(mutex);
    written_by.insert(std::this_thread::get_id());
    return PlayedTerminal::Write(bytes, wait_ms, written);
  }
  void ReadInput() override {
    std::vector<std::string> arrived;
    {
      std::lock_guard<std::mutex> lock(mutex);
      arrived.swap(input);
    }
    for (const std::string& a : arrived)
      if (listener) listener(a);
  }
  uint64_t Millis() override { return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch()).count()); }
  std::mutex mutex;
  std::set<std::thread::id> written_by;
};

TEST(PicturesWithAWorker, TheRunNeverWaitsAndTheLatestPageIsShown) {
  LockedTerminal terminal;  // answers only when the test says
  std::vector<Encoded> log;
  const PictureLayout layout = *LayoutPicture(terminal.Size(), {6, 13, true}, 1, RowUnit(PictureProtocol::kSixel, 13));
  TerminalPictures display(terminal, std::make_unique<NotingEncoder>(PictureProtocol::kSixel, log), layout, true,
                           /*worker=*/true);
  ASSERT_TRUE(display.Open());
  std::vector<uint8_t> page = Page();
  for (int frame = 0; frame < 200; ++frame) {
    std::fill_n(page.begin() + (frame % 300) * kScreenWidth, kScreenWidth, static_cast<uint8_t>(frame % 15 + 1));
    display.Present(page.data(), kDefaultPalette);
    display.Elapse(1);
  }
  // Answered now: the latest page goes out, the others were dropped.
  int answered = 0;
  for (int i = 0; i < 5000 && !display.Settled(); ++i) {
    {
      std::lock_guard<std::mutex> lock(terminal.mutex);
      for (; answered < Count(terminal.output, "\x1b[5n"); ++answered) terminal.input.push_back("\x1b[0n");
    }
    display.Elapse(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(display.Settled());
  const TerminalPictures::Stats stats = display.GetStats();
  EXPECT_EQ(stats.updates + stats.skipped, 200) << "every page sent or dropped, none lost";
  EXPECT_GE(stats.skipped, 190);
  display.Close();
  EXPECT_EQ(terminal.written_by.count(std::this_thread::get_id()), 1u) << "Open and Close write from the run";
  EXPECT_EQ(terminal.written_by.size(), 2u) << "the updates from the worker";
  EXPECT_EQ(terminal.restore_prefix, nullptr);
}

// ---- the libchafa encoders -------------------------------------------------

// A picture of EGA colours in blocks, with lone pixels strewn over it.
std::vector<uint32_t> TestImage(int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int colour = (x / 5 + y / 4 * 3 + (x * y % 29 == 0 ? 7 : 0)) & 15;
      px[static_cast<size_t>(y * w + x)] = 0xFF000000u | TextColourRgb(colour);
    }
  return px;
}

std::string Base64Decode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const int v = value(c);
    if (c == '=') break;
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

// Paints a sixel image (as a terminal would) into 0xRRGGBB pixels.
struct SixelPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  int colours = 0;
};
std::optional<SixelPicture> DecodeSixel(std::string_view s) {
  if (s.substr(0, 2) != "\x1bP" || s.substr(s.size() - 2) != "\x1b\\") return std::nullopt;
  size_t i = s.find('q');
  if (i == std::string_view::npos) return std::nullopt;
  ++i;
  auto number = [&]() {
    int n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
    return n;
  };
  SixelPicture pic;
  std::map<int, uint32_t> palette;
  int colour = 0, x = 0, band = 0;
  while (i < s.size() - 2) {
    const char c = s[i];
    if (c == '"') {
      ++i;
      int v[4];
      for (int k = 0; k < 4; ++k) {
        v[k] = number();
        if (i < s.size() && s[i] == ';') ++i;
      }
      pic.width = v[2];
      pic.height = v[3];
      pic.pixels.assign(static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height), 0xDEADBEEF);
    } else if (c == '#') {
      ++i;
      colour = number();
      if (s[i] == ';') {
        int v[4];
        for (int& n : v) {
          ++i;
          n = number();
        }
        auto level = [](int percent) { return static_cast<uint32_t>((percent * 255 + 50) / 100); };
        palette[colour] = level(v[1]) << 16 | level(v[2]) << 8 | level(v[3]);
        ++pic.colours;
      }
    } else if (c == '$') {
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      ++band;
      ++i;
    } else {
      int repeat = 1;
      if (c == '!') {
        ++i;
        repeat = number();
      }
      const int bits = s[i++] - '?';
      if (bits < 0 || bits > 63) return std::nullopt;
      for (int r = 0; r < repeat; ++r, ++x)
        for (int b = 0; b < 6; ++b) {
          const int y = band * 6 + b;
          if ((bits >> b & 1) && x < pic.width && y < pic.height)
            pic.pixels[static_cast<size_t>(y * pic.width + x)] = palette[colour];
        }
    }
  }
  return pic;
}

// Each colour within `slack` of what was put in (sixel colours are given
// in percent).
int PixelsOff(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int slack) {
  int off = 0;
  for (size_t k = 0; k < want.size(); ++k)
    for (int shift : {16, 8, 0})
      if (std::abs(static_cast<int>((got[k] >> shift) & 0xFF) - static_cast<int>((want[k] >> shift) & 0xFF)) > slack) {
        ++off;
        break;
      }
  return off;
}

TEST(ChafaEncoders, SixelPaintsExactlyThePixelsGiven) {
  const int w = 66, h = 36;
  const std::vector<uint32_t> image = TestImage(w, h);
  std::string out;
  NewChafaEncoder(PictureProtocol::kSixel)->Encode(image.data(), w, h, w, 11, 3, 1, out);
  const auto pic = DecodeSixel(out);
  ASSERT_TRUE(pic) << out.substr(0, 40);
  EXPECT_EQ(pic->width, w);
  EXPECT_EQ(pic->height, h);
  std::vector<uint32_t> want(image.size());
  std::transform(image.begin(), image.end(), want.begin(), [](uint32_t p) { return p & 0xFFFFFF; });
  EXPECT_EQ(PixelsOff(pic->pixels, want, 3), 0);
  EXPECT_LE(pic->colours, 256);
}

TEST(ChafaEncoders, KittyTransmitsTheImageUnderItsNumberQuietly) {
  const int w = 36, h = 40;  // 4 x 2 cells of 9 x 20
  const std::vector<uint32_t> image = TestImage(w, h);
  std::string out;
  NewChafaEncoder(PictureProtocol::kKitty)->Encode(image.data(), w, h, w, 4, 2, 77, out);
  ASSERT_EQ(out.rfind("\x1b_G", 0), 0u);
  const std::string header = out.substr(3, out.find("\x1b\\") - 3);
  for (const char* key : {"a=T", "i=77", "q=2", "C=1", "f=32", "s=36", "v=40", "c=4", "r=2"})
    EXPECT_NE(("," + header + ",").find(std::string(",") + key + ","), std::string::npos) << key << " in " << header;
  // The data comes in chunks, each its own base64 text.
  std::string rgba;
  for (size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
    const size_t end = out.find("\x1b\\", at);
    const std::string command = out.substr(at + 3, end - at - 3);
    const size_t semi = command.find(';');
    if (semi != std::string::npos) rgba += Base64Decode(command.substr(semi + 1));
  }
  ASSERT_EQ(rgba.size(), image.size() * 4);
  for (size_t k = 0; k < image.size(); ++k) {
    const auto* p = reinterpret_cast<const uint8_t*>(rgba.data() + k * 4);
    const uint32_t got = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    ASSERT_EQ(got, image[k] & 0xFFFFFF) << k;
    ASSERT_EQ(p[3], 0xFF) << k;
  }
}

uint32_t Little(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(k)]);
  return v;
}

TEST(ChafaEncoders, Iterm2ShowsAPictureOverTheCellsGiven) {
  const int w = 40, h = 32;  // 5 x 2 cells of 8 x 16
  const std::vector<uint32_t> image = TestImage(w, h);
  std::string out;
  NewChafaEncoder(PictureProtocol::kIterm2)->Encode(image.data(), w, h, w, 5, 2, 1, out);
  const std::string start = "\x1b]1337;File=inline=1;width=5;height=2;preserveAspectRatio=0:";
  ASSERT_EQ(out.rfind(start, 0), 0u) << out.substr(0, 60);
  ASSERT_EQ(out.back(), '\a');
  const std::string tiff = Base64Decode(out.substr(start.size(), out.size() - start.size() - 1));
  ASSERT_GE(tiff.size(), 8u);
  ASSERT_EQ(tiff.substr(0, 4), std::string("II*\0", 4));
  std::map<uint32_t, uint32_t> tags;
  const uint32_t ifd = Little(tiff, 4, 4);
  ASSERT_LT(ifd + 2, tiff.size());
  for (uint32_t k = 0, n = Little(tiff, ifd, 2); k < n; ++k) {
    const size_t e = ifd + 2 + 12 * k;
    tags[Little(tiff, e, 2)] = Little(tiff, e + 8, Little(tiff, e + 2, 2) == 3 ? 2 : 4);
  }
  EXPECT_EQ(tags[256], static_cast<uint32_t>(w));  // width
  EXPECT_EQ(tags[257], static_cast<uint32_t>(h));  // height
  ASSERT_TRUE(tags.count(259) == 0 || tags[259] == 1);  // not compressed
  ASSERT_EQ(tags[277], 4u);                        // RGBA
  const uint32_t data = tags[273];
  ASSERT_LE(data + image.size() * 4, tiff.size());
  std::vector<uint32_t> got(image.size());
  for (size_t k = 0; k < image.size(); ++k) {
    const size_t at = data + k * 4;
    got[k] = static_cast<uint32_t>(static_cast<uint8_t>(tiff[at])) << 16 |
             static_cast<uint32_t>(static_cast<uint8_t>(tiff[at + 1])) << 8 | static_cast<uint8_t>(tiff[at + 2]);
  }
  std::vector<uint32_t> want(image.size());
  std::transform(image.begin(), image.end(), want.begin(), [](uint32_t p) { return p & 0xFFFFFF; });
  EXPECT_EQ(PixelsOff(got, want, 0), 0);
}

TEST(ChafaEncoders, TheEnvironmentNamesSomeTerminals) {
  struct Case {
    std::vector<std::string> env;
    unsigned want;
  };
  const Case cases[] = {
      {{"TERM=xterm-kitty"}, ProtocolBit(PictureProtocol::kKitty)},
      {{"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"}, ProtocolBit(PictureProtocol::kIterm2)},
      {{"TERM=xterm-256color"}, 0},
      {{"TERM=linux"}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> env = c.env;
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    EXPECT_EQ(ChafaEnvironmentProtocols(envp.data()) & ~ProtocolBit(PictureProtocol::kSixel), c.want) << c.env[0];
  }
}

}  // namespace
}  // namespace qv
