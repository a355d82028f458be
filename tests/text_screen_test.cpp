// SPDX-License-Identifier: MIT
// The text screen as pixels: glyph placement and colours, blinking and the
// cursor; and the window that shows the text screen and the graphics by
// turns, driven by whole chart and set-up runs on headless devices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/run/run.h"
#include "common/record.h"
#include "platform/clock/virtual_clock.h"
#include "platform/console/console.h"
#include "platform/files/memory_record.h"
#include "platform/graphics/graph.h"
#include "platform/keyboard/input_hub.h"
#include "platform/sound/recording_speaker.h"
#include "platform/textscreen/text_page.h"
#include "platform/textscreen/window_screen.h"
#include "setup/setup.h"
#include "tests/console_test_util.h"

namespace qv {
namespace {

constexpr size_t kPagePixels = static_cast<size_t>(kScreenWidth) * kScreenHeight;

// The colour of pixel (px, py) of the cell at column x, row y (from 1).
uint8_t CellPixel(const uint8_t* page, int x, int y, int px, int py) {
  return page[static_cast<size_t>(((y - 1) * kCellHeight + py) * kScreenWidth + (x - 1) * kCellWidth + px)];
}

// The cell's 8 x 14 pixels as rows of '#' (text colour `fg`) and '.'
// (anything else).
std::vector<std::string> CellPicture(const uint8_t* page, int x, int y, uint8_t fg) {
  std::vector<std::string> rows;
  for (int py = 0; py < kCellHeight; ++py) {
    std::string row;
    for (int px = 0; px < kCellWidth; ++px) row += CellPixel(page, x, y, px, py) == fg ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> Picture(const char* top_half, const char* bottom_half, int top_rows) {
  std::vector<std::string> rows;
  for (int i = 0; i < kCellHeight; ++i) rows.push_back(i < top_rows ? top_half : bottom_half);
  return rows;
}

TextCells BlankCells() {
  TextCells cells;
  cells.fill(Cell{' ', TextAttr{7, 0, false}});
  return cells;
}

Cell& At(TextCells& cells, int x, int y) { return cells[static_cast<size_t>((y - 1) * kConsoleCols + (x - 1))]; }

// ---- the renderer ----------------------------------------------------------

// The block characters show where a glyph lands in its cell and which bit
// is the leftmost pixel, whatever the font's letters look like.
struct BlockCase {
  const char* name;
  uint8_t ch;
  std::vector<std::string> picture;
};

class BlockGlyphs : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockGlyphs, FillTheirPartOfTheCell) {
  const BlockCase& c = GetParam();
  for (const auto& [x, y] : {std::pair{1, 1}, std::pair{80, 25}, std::pair{41, 13}}) {
    TextCells cells = BlankCells();
    At(cells, x, y) = Cell{c.ch, TextAttr{14, 4, false}};
    std::vector<uint8_t> page(kPagePixels, 99);
    RenderTextPage(cells, TextCursor{1, 1, false}, BlinkPhase{}, page.data());
    EXPECT_EQ(CellPicture(page.data(), x, y, 14), c.picture) << "at " << x << "," << y;
    for (int py = 0; py < kCellHeight; ++py)
      for (int px = 0; px < kCellWidth; ++px)
        ASSERT_NE(CellPixel(page.data(), x, y, px, py) == 14, CellPixel(page.data(), x, y, px, py) == 4);
  }
}

INSTANTIATE_TEST_SUITE_P(TextPage, BlockGlyphs,
                         ::testing::Values(BlockCase{"Blank", ' ', Picture("........", "........", 14)},
                                           BlockCase{"FullBlock", 219, Picture("########", "########", 14)},
                                           BlockCase{"UpperHalf", 223, Picture("########", "........", 7)},
                                           BlockCase{"LowerHalf", 220, Picture("........", "########", 7)},
                                           BlockCase{"LeftHalf", 221, Picture("####....", "####....", 14)},
                                           BlockCase{"RightHalf", 222, Picture("....####", "....####", 14)}),
                         [](const ::testing::TestParamInfo<BlockCase>& p) { return p.param.name; });

TEST(TextPage, EveryPixelIsTheTextColourOrTheBackground) {
  TextCells cells = BlankCells();
  At(cells, 3, 2) = Cell{'A', TextAttr{15, 1, false}};
  At(cells, 4, 2) = Cell{130, TextAttr{10, 3, false}};  // e acute
  std::vector<uint8_t> page(kPagePixels, 99);
  RenderTextPage(cells, TextCursor{1, 1, false}, BlinkPhase{}, page.data());
  int ink_a = 0, ink_e = 0;
  for (int py = 0; py < kCellHeight; ++py) {
    for (int px = 0; px < kCellWidth; ++px) {
      const uint8_t a = CellPixel(page.data(), 3, 2, px, py), e = CellPixel(page.data(), 4, 2, px, py);
      ASSERT_TRUE(a == 15 || a == 1);
      ASSERT_TRUE(e == 10 || e == 3);
      ink_a += a == 15;
      ink_e += e == 10;
    }
  }
  EXPECT_GT(ink_a, 10);
  EXPECT_GT(ink_e, 10);
  // The glyphs come from the font, row by row.
  for (int py = 0; py < kCellHeight; ++py) {
    for (int px = 0; px < kCellWidth; ++px) {
      const bool bit = (GlyphRows('A')[static_cast<size_t>(py)] >> (7 - px)) & 1;
      EXPECT_EQ(CellPixel(page.data(), 3, 2, px, py), bit ? 15 : 1);
    }
  }
  // A blank cell elsewhere keeps the normal background.
  EXPECT_EQ(CellPixel(page.data(), 50, 20, 4, 7), 0);
}

TEST(TextPage, EveryCodePageCharacterHasAGlyphExceptTheBlanks) {
  auto ink = [](uint8_t ch) {
    int n = 0;
    for (uint8_t row : GlyphRows(ch)) n += __builtin_popcount(row);
    return n;
  };
  for (int ch = 0; ch < 256; ++ch) {
    const bool blank = ch == 0 || ch == ' ' || ch == 255;
    EXPECT_EQ(ink(static_cast<uint8_t>(ch)) == 0, blank) << "byte " << ch;
  }
}

TEST(BlinkPhase, FollowsTheFramesOfThe70HzRefresh) {
  struct Case {
    uint64_t ms;
    BlinkPhase phase;
  };
  // Frame n starts at n / 70 s: the cursor turns every 8 frames (114.3 ms),
  // blinking characters every 16 (228.6 ms).
  for (const Case& c : {Case{0, {true, true}}, Case{114, {true, true}}, Case{115, {true, false}},
                        Case{228, {true, false}}, Case{229, {false, true}}, Case{342, {false, true}},
                        Case{343, {false, false}}, Case{457, {false, false}}, Case{458, {true, true}}}) {
    EXPECT_EQ(BlinkPhaseAt(c.ms), c.phase) << c.ms << " ms";
  }
}

TEST(BlinkPhase, NextTurnIsTheFirstMillisecondOfTheNextPhase) {
  // A waiting program sleeps until then: nothing turns before it, and the
  // phase at it differs from the phase of every millisecond between.
  for (uint64_t ms : {0ull, 1ull, 114ull, 115ull, 300ull, 457ull, 458ull, 86399999ull}) {
    const uint64_t next = NextBlinkTurn(ms);
    EXPECT_GT(next, ms);
    EXPECT_NE(BlinkPhaseAt(next), BlinkPhaseAt(next - 1)) << ms << " ms";
    EXPECT_EQ(BlinkPhaseAt(next - 1), BlinkPhaseAt(ms)) << ms << " ms";
  }
  EXPECT_EQ(NextBlinkTurn(0), 115u);
  EXPECT_EQ(NextBlinkTurn(115), 229u);
}

TEST(TextPage, BlinkingCellsShowOnlyTheirBackgroundInTheHiddenPhase) {
  TextCells cells = BlankCells();
  At(cells, 10, 5) = Cell{219, TextAttr{15, 3, true}};
  At(cells, 11, 5) = Cell{219, TextAttr{12, 3, false}};
  std::vector<uint8_t> page(kPagePixels, 99);
  RenderTextPage(cells, TextCursor{1, 1, false}, BlinkPhase{true, true}, page.data());
  EXPECT_EQ(CellPicture(page.data(), 10, 5, 15), Picture("########", "", 14));
  RenderTextPage(cells, TextCursor{1, 1, false}, BlinkPhase{false, true}, page.data());
  EXPECT_EQ(CellPicture(page.data(), 10, 5, 3), Picture("########", "", 14));   // all background
  EXPECT_EQ(CellPicture(page.data(), 11, 5, 12), Picture("########", "", 14));  // not blinking: still shown
}

TEST(TextPage, TheCursorIsAnUnderlineInTheCellsTextColourWhileItsPhaseIsOn) {
  TextCells cells = BlankCells();
  At(cells, 5, 3) = Cell{' ', TextAttr{14, 1, false}};
  const std::vector<std::string> underline = {"........", "........", "........", "........", "........",
                                              "........", "........", "........", "........", "........",
                                              "........", "########", "########", "........"};
  std::vector<uint8_t> page(kPagePixels, 99);
  RenderTextPage(cells, TextCursor{5, 3, true}, BlinkPhase{true, true}, page.data());
  EXPECT_EQ(CellPicture(page.data(), 5, 3, 14), underline);
  RenderTextPage(cells, TextCursor{5, 3, true}, BlinkPhase{true, false}, page.data());
  EXPECT_EQ(CellPicture(page.data(), 5, 3, 14), Picture("........", "", 14));
  RenderTextPage(cells, TextCursor{5, 3, false}, BlinkPhase{true, true}, page.data());
  EXPECT_EQ(CellPicture(page.data(), 5, 3, 14), Picture("........", "", 14));
}

// ---- the window that shows both --------------------------------------------

// A window that shows nothing: it keeps the last picture and palette, and
// gives the keys a test pushes.
class FakeWindow : public Display, public KeySource {
 public:
  int Detect() override { return detect; }
  bool Open() override {
    ++opens;
    open = can_open;
    return can_open;
  }
  void Close() override {
    ++closes;
    open = false;
  }
  void Present(const uint8_t* pixels, const Palette& colours) override {
    ++presents;
    shown.assign(pixels, pixels + kPagePixels);
    palette = colours;
  }
  void Poll(KeyQueue& queue) override {
    while (!keys.Empty()) queue.Push(keys.Pop());
  }
  bool Ended() const override { return closed; }

  int detect = kVGA;
  bool can_open = true;
  bool open = false;
  bool closed = false;
  int opens = 0, closes = 0, presents = 0;
  std::vector<uint8_t> shown;
  Palette palette{};
  KeyQueue keys;
};

class WindowScreenRun : public ::testing::Test {
 protected:
  WindowScreenRun() {
    keys_.AddSource(&screen_);
    clock_.AddListener(&screen_);
  }
  // The colour shown at pixel (px, py) of the cell at column x, row y.
  uint8_t Shown(int x, int y, int px = 0, int py = 0) const { return CellPixel(window_.shown.data(), x, y, px, py); }
  int RunChart(MemoryRecord record) {
    ChartDevices d;
    d.console = &console_;
    d.keys = &keys_;
    d.clock = &clock_;
    d.speaker = &speaker_;
    d.graph = &graph_;
    d.record = &record;
    d.control = &control_;
    return qv::RunChart(d);
  }

  test::BreakGuard guard_;
  FakeWindow window_;
  VirtualClock clock_;
  RecordingSpeaker speaker_;
  ProgramControl control_;
  WindowScreen screen_{window_, window_, clock_};
  InputHub keys_;
  Console console_{keys_, control_, &screen_};
  Graph graph_{&screen_.Graphics()};
};

TEST_F(WindowScreenRun, NothingOpensTheWindowUntilSomethingIsShown) {
  EXPECT_EQ(window_.opens, 0);
  console_.GotoXY(3, 3);
  EXPECT_EQ(window_.opens, 1);
  EXPECT_EQ(window_.palette, kDefaultPalette);
}

TEST_F(WindowScreenRun, TheMissingRecordBoxIsShownInTheWindowAndWaitsForAKey) {
  window_.keys.Push('x');
  EXPECT_EQ(RunChart(MemoryRecord()), 0);
  EXPECT_EQ(window_.opens, 1);
  EXPECT_FALSE(screen_.InGraphics());
  EXPECT_EQ(Shown(1, 2), 12);  // the light red bar of full blocks
  EXPECT_EQ(Shown(80, 8, 7, 13), 12);
  EXPECT_EQ(Shown(1, 4), 4);  // the red message rows
  EXPECT_EQ(Shown(80, 6, 7, 13), 4);
  EXPECT_EQ(Shown(40, 3), 0);  // the blank rows between
  EXPECT_EQ(console_.RowText(4).substr(4, 18), "CFG File not found");
  // The key was read after the box was shown: nothing is left unread.
  EXPECT_FALSE(screen_.HasUnreadText());
}

TEST_F(WindowScreenRun, TheChartTakesTheWindowAndGivesItBackToTheTextScreen) {
  window_.keys.Push(' ');
  EXPECT_EQ(RunChart(MemoryRecord::WithText("05051960xSample Name")), 0);
  EXPECT_EQ(window_.opens, 1);  // one window for both
  EXPECT_EQ(window_.closes, 0);
  EXPECT_FALSE(screen_.InGraphics());
  // Back in text mode: a cleared screen, the cursor at (1, 4) after the two
  // empty end lines, no message to wait for.
  EXPECT_EQ(console_.WhereY(), 4);
  EXPECT_EQ(window_.palette, kDefaultPalette);
  EXPECT_FALSE(screen_.HasUnreadText());
}

TEST_F(WindowScreenRun, AFailureInGraphicsIsShownOnTheTextScreenAndWaitsToBeRead) {
  const int code = RunChart(MemoryRecord::WithText("0A051960xSample Name"));
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(screen_.InGraphics());
  EXPECT_EQ(console_.RowText(2).substr(0, 29), "ErrorStat = TRUE --- LINE 160");
  EXPECT_EQ(Shown(1, 2, 1, 5), 7);  // "E" in light grey, shown in the window
  EXPECT_TRUE(screen_.HasUnreadText());
  window_.keys.Push(13);
  screen_.WaitWhileUnread();
  EXPECT_FALSE(screen_.HasUnreadText());
}

TEST_F(WindowScreenRun, GraphicsDrawnWhileTheTextScreenHasTheWindowAreNotShown) {
  console_.Write("text");
  const int presents = window_.presents;
  screen_.Graphics().Present(window_.shown.data(), Palette{});
  EXPECT_EQ(window_.presents, presents);
  ASSERT_TRUE(screen_.Graphics().Open());
  screen_.Graphics().Present(window_.shown.data(), Palette{});
  EXPECT_EQ(window_.presents, presents + 1);
  console_.Write("more");  // the console changes while graphics run: not shown
  EXPECT_EQ(window_.presents, presents + 1);
  screen_.Graphics().Close();
  EXPECT_EQ(window_.presents, presents + 2);
  EXPECT_EQ(console_.RowText(1).substr(0, 8), "textmore");
  EXPECT_EQ(Shown(5, 1, 1, 5), 7);  // the "m" written meanwhile is shown now
}

TEST_F(WindowScreenRun, BlinkingGoesOnWhileTheProgramWaitsAndDuringDelays) {
  console_.TextColor(143);  // white, blinking
  console_.TextBackground(3);
  console_.Write("\xDB");
  console_.GotoXY(1, 10);
  ASSERT_EQ(Shown(1, 1), 15);
  const int presents = window_.presents;
  clock_.Advance(230);  // blinking characters hidden
  KeyQueue q;
  screen_.Poll(q);
  EXPECT_EQ(Shown(1, 1), 3);
  EXPECT_GT(window_.presents, presents);
  clock_.Delay(230);  // and shown again, during a delay (seen when the
  clock_.Delay(1);    // next delay begins)
  EXPECT_EQ(Shown(1, 1), 15);
  // Within one phase nothing is drawn again.
  const int steady = window_.presents;
  screen_.Poll(q);
  clock_.Delay(1);
  EXPECT_EQ(window_.presents, steady);
}

TEST_F(WindowScreenRun, AWindowThatCannotOpenEndsTheInput) {
  window_.can_open = false;
  console_.Write("hello");
  EXPECT_TRUE(screen_.Ended());
  EXPECT_EQ(console_.ReadKey(), 0);
  EXPECT_EQ(control_.Reason(), EndReason::kInputEnded);
}

TEST_F(WindowScreenRun, TheSetupFormRunsInTheWindow) {
  for (const char* line : {"Sample Name", "05", "05", "1960"}) test::TypeLine(window_.keys, line);
  window_.keys.Push(' ');
  std::string written;
  SetupFiles files;
  files.write_record = [&written](std::string_view text) {
    written = std::string(text);
    return 0;
  };
  files.get_dir = [] { return std::string("/home/sample"); };
  files.fsearch = [](std::string_view name, std::string_view) { return std::string(name); };
  SetupDevices devices{&console_, &speaker_, &clock_, &control_};
  // The banner shows in the window before any key is read.
  DrawBanner(console_);
  EXPECT_EQ(Shown(2, 1), 11);  // the frame's full block, light cyan
  EXPECT_EQ(Shown(1, 1), 1);   // beside its small square, on blue
  EXPECT_EQ(Shown(40, 2), 1);  // blue background
  EXPECT_EQ(RunSetup(devices, files), 0);
  EXPECT_EQ(written, "05051960xSample Name");
  EXPECT_FALSE(screen_.HasUnreadText());  // the last key cleared the screen
}

}  // namespace
}  // namespace qv
