// SPDX-License-Identifier: MIT
// The software graphics device: modes, pages, palette and every drawing
// operation, checked pixel by pixel on the headless display.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/graph.h"
#include "platform/graphics/headless_display.h"
#include "tests/graph_fixture.h"

namespace qv {
namespace {

using test::GraphTest;

// Entries 0 to 5 and 7 hold their own index, entry 6 holds 20 (0xAA5500 by EgaToRgb, as tested
// below), and entries 8 to 15 hold 56 to 63.
constexpr Palette kEgaDefault = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// ---- start, modes, close -----------------------------------------------------

TEST(GraphStart, DetectionGivesAdapterAndDefaultMode) {
  // The detected adapter, the driver InitGraph must write back, and the default mode it must
  // choose.
  struct Case {
    int detect;
    int driver;
    int mode;
  } cases[] = {{kVGA, kVGA, 2}, {kEGA, kEGA, 1}, {kEGA64, kEGA64, 1}, {1, 1, 0}};
  for (const Case& c : cases) {
    HeadlessDisplay display(c.detect);
    Graph g(&display);
    // Mode starts at -1, so a value that InitGraph left unchanged would fail the check.
    int driver = kDetect, mode = -1;
    g.InitGraph(driver, mode, "");
    EXPECT_EQ(driver, c.driver);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(g.GraphResult(), grOk);
    EXPECT_EQ(g.GraphResult(), grOk) << "result is reset after reading";
    EXPECT_TRUE(g.InGraphicsMode());
    EXPECT_TRUE(display.IsOpen());
  }
}

// On failure InitGraph writes the error code into driver as well as into GraphResult.
TEST(GraphStart, FailedDetectionLeavesCodeInDriverAndResult) {
  HeadlessDisplay display(grNotDetected);
  Graph g(&display);
  int driver = kDetect, mode = 0;
  g.InitGraph(driver, mode, "");
  EXPECT_EQ(driver, grNotDetected);
  EXPECT_EQ(g.GraphResult(), grNotDetected);
  EXPECT_FALSE(g.InGraphicsMode());
  EXPECT_FALSE(display.IsOpen());
  EXPECT_EQ(Graph::GraphErrorMsg(grNotDetected), "Graphics hardware not detected");
}

TEST(GraphStart, ModeOneClearsBothPagesAndRestoresDefaults) {
  HeadlessDisplay display(kEGA);
  Graph g(&display);
  int driver = kDetect, mode = 0;
  g.InitGraph(driver, mode, "");
  // Page 1, a pixel on it, a palette entry and the colour are all changed first, so the checks
  // below show that SetGraphMode(1) resets each one.
  g.SetActivePage(1);
  g.PutPixel(5, 5, 4);
  g.SetPalette(3, 60);
  g.SetColor(2);
  g.SetGraphMode(1);
  EXPECT_EQ(g.GraphResult(), grOk);
  EXPECT_EQ(g.GetGraphMode(), 1);
  EXPECT_EQ(g.GetMaxX(), 639);
  EXPECT_EQ(g.GetMaxY(), 349);
  EXPECT_EQ(g.ActivePage(), 0);
  EXPECT_EQ(g.PagePixels(1)[5 * kScreenWidth + 5], 0);
  EXPECT_EQ(g.CurrentPalette(), kEgaDefault);
  EXPECT_EQ(g.GetColor(), 15);
}

// SetGraphMode before InitGraph gives grNoInitGraph.
TEST(GraphStart, BadModeAndModeBeforeStartAreRefused) {
  HeadlessDisplay display(kEGA);
  Graph g(&display);
  g.SetGraphMode(1);
  EXPECT_EQ(g.GraphResult(), grNoInitGraph);
  int driver = kDetect, mode = 0;
  g.InitGraph(driver, mode, "");
  g.SetGraphMode(2);  // EGA has modes 0 and 1 only
  EXPECT_EQ(g.GraphResult(), grInvalidMode);
  g.SetGraphMode(-1);
  EXPECT_EQ(g.GraphResult(), grInvalidMode);
}

TEST(GraphStart, CloseGraphClosesTheDisplayOnce) {
  HeadlessDisplay display;
  Graph g(&display);
  int driver = kDetect, mode = 0;
  g.InitGraph(driver, mode, "");
  g.CloseGraph();
  // The second CloseGraph changes nothing: the display stays closed and was opened only once.
  g.CloseGraph();
  EXPECT_FALSE(g.InGraphicsMode());
  EXPECT_FALSE(display.IsOpen());
  EXPECT_EQ(display.Opens(), 1);
}

TEST(GraphStart, ErrorTextsSayWhatWentWrong) {
  // The start-up's failure line is "Graphics init error: " and one of these.
  const std::pair<int, const char*> cases[] = {
      {grOk, "No error"},
      {grNoInitGraph, "Graphics not started"},
      {grNotDetected, "Graphics hardware not detected"},
      {grFileNotFound, "Graphics driver not found"},
      {grInvalidDriver, "Graphics driver damaged"},
      {grNoLoadMem, "No memory for the graphics driver"},
      {grInvalidMode, "Graphics mode not offered by this adapter"},
      {grError, "Graphics failure"},
      {grInvalidFont, "Font damaged"},
      {grInvalidFontNum, "No such font"},
      {-99, "Graphics failure (code -99)"},
  };
  // A code with no text of its own falls back to "Graphics failure (code N)".
  for (const auto& [code, text] : cases) EXPECT_EQ(Graph::GraphErrorMsg(code), text) << code;
}

// ---- colours and palette ------------------------------------------------------

TEST(EgaColours, PaletteValuesGiveTheirRgb) {
  struct Case {
    uint8_t value;
    uint32_t rgb;
  } cases[] = {{0, 0x000000},  {1, 0x0000AA},  {7, 0xAAAAAA},  {20, 0xAA5500},
               {56, 0x555555}, {59, 0x55FFFF}, {62, 0xFFFF55}, {63, 0xFFFFFF}};
  // Each case pairs a six-bit palette value with its 24-bit RGB; for example, 62 gives 0xFFFF55.
  for (const Case& c : cases) EXPECT_EQ(EgaToRgb(c.value), c.rgb) << int(c.value);
}

TEST_F(GraphTest, PaletteChangesShowAtOnceAndDefaultsComeBack) {
  EXPECT_EQ(g.CurrentPalette(), kEgaDefault);
  // Presents counts the frames handed to the display; each palette change must add exactly one.
  int shown = display.Presents();
  g.SetPalette(11, 62);
  EXPECT_EQ(display.Presents(), shown + 1);
  EXPECT_EQ(display.LastPalette()[11], 62);
  g.SetBkColor(1);
  EXPECT_EQ(g.CurrentPalette()[0], 1);
  EXPECT_EQ(display.LastPalette()[0], 1);
  // 64 + 5 = 69, and keeping the low six bits leaves 5.
  g.SetPalette(3, 64 + 5);  // only six bits count
  EXPECT_EQ(g.CurrentPalette()[3], 5);
  g.GraphDefaults();
  EXPECT_EQ(g.CurrentPalette(), kEgaDefault);
}

// ---- pages ---------------------------------------------------------------------

TEST_F(GraphTest, PagesAreIndependentAndClearDeviceClearsTheActiveOne) {
  g.SetActivePage(1);
  g.SetFillStyle(1, 4);
  g.Bar(0, 0, 639, 349);
  EXPECT_EQ(CountColor(4), kScreenWidth * kScreenHeight);
  g.SetActivePage(0);
  // Filling page 1 left page 0 untouched.
  EXPECT_EQ(CountColor(0), kScreenWidth * kScreenHeight);
  g.PutPixel(1, 1, 9);
  g.SetActivePage(1);
  g.ClearDevice();
  EXPECT_EQ(CountColor(0), kScreenWidth * kScreenHeight);
  // Clearing page 1 keeps page 0's pixel at (1, 1), which is index kScreenWidth + 1.
  EXPECT_EQ(g.PagePixels(0)[kScreenWidth + 1], 9);
}

TEST_F(GraphTest, SwitchingTheVisualPageShowsIt) {
  int shown = display.Presents();
  g.SetVisualPage(1);
  EXPECT_EQ(g.VisualPage(), 1);
  EXPECT_EQ(display.Presents(), shown + 1);
  // An out-of-range page is ignored, and page 1 stays visible.
  g.SetVisualPage(2);  // no such page
  EXPECT_EQ(g.VisualPage(), 1);
}

TEST_F(GraphTest, DrawingOnTheVisualPageIsShownOnFlush) {
  int shown = display.Presents();
  g.SetActivePage(1);  // hidden page: nothing to show
  g.PutPixel(3, 3, 3);
  // Page 0 is visible, so drawing on page 1 gives Flush nothing to present.
  g.Flush();
  EXPECT_EQ(display.Presents(), shown);
  g.SetActivePage(0);
  g.PutPixel(3, 3, 3);
  g.Flush();
  // The second Flush follows no new drawing and adds no present, so the two flushes count as one.
  g.Flush();
  EXPECT_EQ(display.Presents(), shown + 1);
}

// ---- pixels, lines, rectangles --------------------------------------------------

TEST_F(GraphTest, PixelsAreClippedAtTheScreenEdge) {
  // Points one step past each edge, and one far outside, must neither draw nor read back ink.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {640, 0}, {0, 350}, {-99999, 99999}}) {
    g.PutPixel(x, y, 5);
    EXPECT_EQ(g.GetPixel(x, y), 0);
  }
  EXPECT_EQ(CountColor(5), 0);
  // 21 wraps to 21 mod 16 = 5.
  g.PutPixel(639, 349, 21);  // colour numbers wrap to 0..15
  EXPECT_EQ(g.GetPixel(639, 349), 5);
}

TEST_F(GraphTest, SolidLinesIncludeBothEnds) {
  struct Case {
    // Both ends count: 10..110 lights 101 pixels, the diagonal 0..99 lights 100, and
    // (50,60)-(80,70) lights one pixel per column of its longer axis, 31.
    int x1, y1, x2, y2, pixels;
  } cases[] = {{10, 20, 110, 20, 101}, {110, 20, 10, 20, 101}, {30, 5, 30, 45, 41},
               {0, 0, 99, 99, 100},    {50, 60, 80, 70, 31},   {7, 7, 7, 7, 1}};
  for (const Case& c : cases) {
    g.ClearDevice();
    g.SetColor(14);
    g.Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(g.GetPixel(c.x1, c.y1), 14);
    EXPECT_EQ(g.GetPixel(c.x2, c.y2), 14);
    EXPECT_EQ(CountColor(14), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(GraphTest, DottedLinesRepeatTwoOnTwoOff) {
  g.SetColor(12);
  // Style 1 at thickness 1 repeats two on and two off, so 640 columns light 320 pixels.
  g.SetLineStyle(1, 0, 1);
  g.Line(0, 280, 639, 280);
  for (int x = 0; x < 640; ++x) EXPECT_EQ(g.GetPixel(x, 280), (x % 4) < 2 ? 12 : 0) << x;
  EXPECT_EQ(CountColor(12), 320);
}

TEST_F(GraphTest, ThickLinesAreThreePixelsAcrossTheirDirection) {
  g.SetColor(1);
  g.SetLineStyle(0, 0, 3);
  g.Line(100, 50, 200, 50);  // horizontal: rows 49..51, exact ends
  // 3 rows of 101 columns give 303 pixels.
  EXPECT_EQ(CountColor(1), 3 * 101);
  EXPECT_EQ(Ink().left, 100);
  EXPECT_EQ(Ink().right, 200);
  EXPECT_EQ(Ink().top, 49);
  EXPECT_EQ(Ink().bottom, 51);
  g.ClearDevice();
  g.Line(300, 10, 300, 40);  // vertical: columns 299..301
  EXPECT_EQ(CountColor(1), 3 * 31);
  EXPECT_EQ(Ink().left, 299);
  EXPECT_EQ(Ink().right, 301);
}

TEST_F(GraphTest, RectanglesOutlineTheirCornersOnly) {
  g.SetColor(9);
  g.Rectangle(428, 208, 460, 218);
  // The two rows of 33 pixels (428..460) and the two columns of 9 pixels between them make 84,
  // with each corner counted once.
  EXPECT_EQ(CountColor(9), 2 * 33 + 2 * 9);
  for (auto [x, y] :
       std::vector<std::pair<int, int>>{{428, 208}, {460, 208}, {428, 218}, {460, 218}, {444, 208}, {428, 213}})
    EXPECT_EQ(g.GetPixel(x, y), 9);
  EXPECT_EQ(g.GetPixel(444, 213), 0);
  // Thick: one pixel out and one in on every side.
  g.ClearDevice();
  g.SetLineStyle(0, 0, 3);
  g.Rectangle(54, 40, 154, 200);
  Box b = Ink();
  EXPECT_EQ(b.left, 53);
  EXPECT_EQ(b.top, 39);
  EXPECT_EQ(b.right, 155);
  EXPECT_EQ(b.bottom, 201);
  // The thick left side covers columns 53..55 and the top covers rows 39..41, so 55 and 41 are lit
  // while 56 and 42 are not.
  EXPECT_EQ(g.GetPixel(55, 100), 9);
  EXPECT_EQ(g.GetPixel(56, 100), 0);
  EXPECT_EQ(g.GetPixel(100, 41), 9);
  EXPECT_EQ(g.GetPixel(100, 42), 0);
}

TEST_F(GraphTest, XorWriteModeTogglesLinesButNotText) {
  g.SetColor(5);
  g.Line(0, 0, 9, 0);
  // In XOR mode, 5 XOR 1 = 4 where the second line crosses the first.
  g.SetWriteMode(1);
  g.SetColor(1);
  g.Line(0, 0, 9, 0);
  EXPECT_EQ(g.GetPixel(4, 0), 4);
  g.SetWriteMode(0);
  // Back in copy mode the line overwrites, leaving colour 1.
  g.Line(0, 0, 9, 0);
  EXPECT_EQ(g.GetPixel(4, 0), 1);

  // Text always overwrites: drawn twice in XOR mode it stays.
  g.ClearDevice();
  g.SetWriteMode(1);
  g.SetColor(14);
  g.SetTextStyle(kTriplexFont, 0, 4);
  g.OutTextXY(100, 100, "H");
  const int lit = CountColor(14);
  ASSERT_GT(lit, 20);
  g.OutTextXY(100, 100, "H");
  EXPECT_EQ(CountColor(14), lit);
  // The page holds only colour 14 and background, so the second XOR pass left no pixel toggled to
  // another colour.
  EXPECT_EQ(CountColor(14) + CountColor(0), kScreenWidth * kScreenHeight);
}

TEST_F(GraphTest, LinesFarOffScreenAreClipped) {
  g.SetColor(7);
  // Ends a hundred thousand pixels and more off screen must still light the edge pixels after
  // clipping.
  g.Line(-100000, 10, 100000, 10);
  g.Line(320, -5000000, 320, 5000000);
  g.SetLineStyle(0, 0, 3);
  // A thick outline one pixel outside the screen spans -2..0, so its inner ring lights (0, 0).
  g.Rectangle(-1, -1, 640, 350);
  EXPECT_EQ(g.GetPixel(0, 10), 7);
  EXPECT_EQ(g.GetPixel(639, 10), 7);
  EXPECT_EQ(g.GetPixel(320, 0), 7);
  EXPECT_EQ(g.GetPixel(320, 349), 7);
  EXPECT_EQ(g.GetPixel(0, 0), 7);
}

TEST_F(GraphTest, FarOffLinesKeepTheirSlopeAndPattern) {
  struct Case {
    int x1, y1, x2, y2;
    int x, y;          // a pixel the line must light
    int off_x, off_y;  // a pixel it must not
  };
  // Lines of slope 1/2 light (100, 50) and not (100, 100); the last case runs down-left at slope
  // -1 from (639, 0) through (539, 100).
  const Case cases[] = {
      {0, 0, 100000, 50000, 100, 50, 100, 100},
      {100000, 50000, 0, 0, 200, 100, 200, 200},
      {-200000, -100000, 200000, 100000, 300, 150, 300, 300},
      {639, 0, 639 - 3000000, 3000000, 539, 100, 539, 0},
  };
  g.SetColor(7);
  for (const Case& c : cases) {
    g.ClearDevice();
    g.Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(g.GetPixel(c.x, c.y), 7) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ(g.GetPixel(c.off_x, c.off_y), 0) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  // A dotted line keeps counting its pattern from where it really starts.
  g.ClearDevice();
  g.SetLineStyle(1, 0, 1);
  // The pattern 0xCCCC is counted from x = -1000003, so column x uses bit (x + 1000003) mod 16; at
  // x = 0 that is bit 3, which is off.
  g.Line(-1000003, 5, 1000000, 5);
  for (int x = 0; x < 32; ++x) {
    const int bit = (x + 1000003) % 16;
    EXPECT_EQ(g.GetPixel(x, 5) != 0, ((0xCCCC >> (15 - bit)) & 1) != 0) << x;
  }
}

// ---- bars and fills ---------------------------------------------------------------

TEST_F(GraphTest, BarFillsItsCornersInclusiveWithoutOutline) {
  g.SetColor(15);
  g.SetFillStyle(1, 8);
  g.Bar(599, 319, 40, 30);  // corners in either order
  Box b = Ink();
  EXPECT_EQ(b.left, 40);
  EXPECT_EQ(b.top, 30);
  EXPECT_EQ(b.right, 599);
  EXPECT_EQ(b.bottom, 319);
  // 560 columns (40..599) times 290 rows (30..319).
  EXPECT_EQ(CountColor(8), 560 * 290);
  // Bar draws no outline, so the current colour 15 never appears.
  EXPECT_EQ(CountColor(15), 0);
}

TEST_F(GraphTest, CloseDotsAreSparseDotsOfTheColourOnBackground) {
  g.SetFillStyle(1, 4);
  g.Bar(0, 0, 639, 349);
  // Style 11 over a solid page leaves only dots and background, so the pattern writes colour 0
  // wherever it has no dot; one pixel in eight is a dot, 640 × 350 / 8 = 28000.
  g.SetFillStyle(11, 9);
  g.Bar(0, 0, 639, 349);
  int dots = CountColor(9);
  EXPECT_EQ(dots + CountColor(0), kScreenWidth * kScreenHeight) << "dots on background, nothing else";
  EXPECT_EQ(dots, kScreenWidth * kScreenHeight / 8);
  // No two dots touch, not even at a corner.
  for (int y = 1; y < 349; ++y)
    for (int x = 1; x < 639; ++x)
      if (g.GetPixel(x, y) == 9) {
        // Checking right, below and both lower diagonals of every dot, scanning downwards, covers
        // all eight neighbours of each dot.
        ASSERT_EQ(g.GetPixel(x + 1, y), 0);
        ASSERT_EQ(g.GetPixel(x, y + 1), 0);
        ASSERT_EQ(g.GetPixel(x + 1, y + 1), 0);
        ASSERT_EQ(g.GetPixel(x - 1, y + 1), 0);
      }
}

TEST_F(GraphTest, BarsAreClippedAtTheScreenEdge) {
  g.SetFillStyle(1, 2);
  // A bar reaching far past every edge fills exactly the page, and one lying wholly right of
  // column 639 draws nothing.
  g.Bar(-50, -50, 5000, 5000);
  EXPECT_EQ(CountColor(2), kScreenWidth * kScreenHeight);
  g.ClearDevice();
  g.Bar(700, 10, 800, 20);
  EXPECT_EQ(CountColor(2), 0);
}

TEST_F(GraphTest, FloodFillStopsAtTheBorderColour) {
  g.SetColor(1);
  g.SetLineStyle(0, 0, 3);
  g.Rectangle(54, 40, 154, 200);
  g.SetFillStyle(1, 7);
  // The seed is inside the thick outline, and the fill stops at colour 1; 97 × 157 = 15229.
  g.FloodFill(74, 60, 1);
  EXPECT_EQ(CountColor(7), 97 * 157);  // 56..152 x 42..198
  EXPECT_EQ(g.GetPixel(56, 42), 7);
  EXPECT_EQ(g.GetPixel(152, 198), 7);
  EXPECT_EQ(g.GetPixel(10, 10), 0);
}

TEST_F(GraphTest, FloodFillPaintsOverOtherColoursUpToTheBorder) {
  // The bar of a cycle: a one-pixel outline with scale lines inside it.
  g.SetColor(8);
  g.Line(56, 115, 152, 115);
  g.SetColor(10);
  g.Rectangle(56, 57, 154, 115);
  g.SetFillStyle(1, 2);
  g.FloodFill(60, 61, 10);
  // The inside of the rectangle is columns 57..153 and rows 58..114, so 97 × 57.
  EXPECT_EQ(CountColor(2), 97 * 57);
  EXPECT_EQ(g.GetPixel(100, 115), 10) << "the outline stays";
}

TEST_F(GraphTest, FloodFillLeaksThroughAOnePixelGap) {
  g.SetColor(1);
  g.Rectangle(100, 100, 200, 200);
  // One background pixel in the right side lets the fill escape and paint every pixel that is not
  // outline, (0, 0) included.
  g.PutPixel(200, 150, 0);  // the gap
  g.SetFillStyle(1, 6);
  g.FloodFill(150, 150, 1);
  int outline = CountColor(1);
  EXPECT_EQ(CountColor(6) + outline, kScreenWidth * kScreenHeight) << "everything but the outline filled";
  EXPECT_EQ(g.GetPixel(0, 0), 6);
}

TEST_F(GraphTest, FloodFillDoesNotLeakThroughADiagonalStep) {
  // A diamond of pixels touching only at corners still holds the fill.
  g.SetColor(1);
  for (int dx = -20; dx <= 20; ++dx) {
    // The diamond |dx| + |dy| = 20 encloses the points with |dx| + |dy| < 20: 2·19² + 2·19 + 1 =
    // 761 pixels, because the fill spreads only through edges and not across corners.
    int dy = 20 - std::abs(dx);
    g.PutPixel(320 + dx, 100 - dy, 1);
    g.PutPixel(320 + dx, 100 + dy, 1);
  }
  g.SetFillStyle(1, 3);
  g.FloodFill(320, 100, 1);
  EXPECT_EQ(CountColor(3), 2 * 19 * 19 + 2 * 19 + 1);  // |dx| + |dy| < 20
  EXPECT_EQ(g.GetPixel(0, 0), 0);
}

TEST_F(GraphTest, FloodFillSeedsOnTheBorderOrOffScreenDoNothing) {
  g.SetColor(1);
  g.Rectangle(10, 10, 50, 50);
  g.SetFillStyle(1, 5);
  // Seeds on the border colour or off screen, including the extreme int values, must fill nothing.
  for (auto [x, y] : std::vector<std::pair<int, int>>{
           {10, 10}, {30, 50}, {-1, 20}, {20, -1}, {640, 20}, {20, 350}, {-2147483647, 2147483647}}) {
    g.FloodFill(x, y, 1);
    EXPECT_EQ(CountColor(5), 0) << x << "," << y;
  }
}

TEST_F(GraphTest, FloodFillOfTheWholeScreenAndOfAMazeEnds) {
  g.SetFillStyle(1, 4);
  // The border colour 15 is absent from a blank page, so the fill covers the whole screen.
  g.FloodFill(0, 0, 15);
  EXPECT_EQ(CountColor(4), kScreenWidth * kScreenHeight);
  // A comb of one-pixel walls: many short spans, the worst case for the stack.
  g.ClearDevice();
  g.SetColor(15);
  // Walls stand in the odd columns and leave a gap alternately in the bottom row and the top row;
  // for example, x = 1 spans rows 1..349 and x = 3 spans rows 0..348, so the fill must snake
  // through every corridor.
  for (int x = 1; x < 640; x += 2) g.Line(x, (x / 2) % 2 ? 0 : 1, x, (x / 2) % 2 ? 348 : 349);
  g.FloodFill(0, 0, 15);
  // Every pixel that is not wall was reached.
  EXPECT_EQ(CountColor(4) + CountColor(15), kScreenWidth * kScreenHeight);
}

TEST_F(GraphTest, FloodFillWithDotsFillsOnlyTheInside) {
  g.SetColor(1);
  g.Rectangle(20, 20, 100, 60);
  g.SetFillStyle(11, 14);
  // With the dotted style, no dot may land on the outline 20..100 × 20..60 or outside it.
  g.FloodFill(50, 40, 1);
  EXPECT_GT(CountColor(14), 0);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (g.GetPixel(x, y) == 14) {
        EXPECT_TRUE(x > 20 && x < 100 && y > 20 && y < 60) << x << "," << y;
      }
}

}  // namespace
}  // namespace qv
