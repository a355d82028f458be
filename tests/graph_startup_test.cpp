// SPDX-License-Identifier: MIT
// The chart's graphics start-up: registration order and failures, detection
// of EGA, VGA, other adapters and none.
#include <gtest/gtest.h>

#include <vector>

#include "chart/draw/startup.h"
#include "platform/graphics/headless_display.h"

namespace qv {
namespace {

// EGA and VGA take the same path through start-up: the reported driver must equal the detected
// adapter, the graph mode must be 1 even for VGA (whose detection default is mode 2), and both
// pages must read all zero.
TEST(ChartStartup, EgaAndVgaStartInModeOneWithTwoClearPages) {
  for (int adapter : std::vector<int>{kEGA, kVGA}) {
    HeadlessDisplay display(adapter);
    Graph g(&display);
    StartupResult r = StartChartGraphics(g);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.wrong_video);
    EXPECT_EQ(r.driver, adapter);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(r.failure.empty());
    EXPECT_EQ(g.GetGraphMode(), 1);
    EXPECT_TRUE(display.IsOpen());
    for (int page : {0, 1})
      for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) ASSERT_EQ(g.PagePixels(page)[i], 0);
  }
}

// Adapters other than EGA and VGA still start, with ok, exit code 0 and graphics mode on, but with
// wrong_video set, so the caller can warn and carry on.
TEST(ChartStartup, OtherAdaptersSetTheWrongVideoFlag) {
  for (int adapter : std::vector<int>{1, kEGA64, kEGAMono, 7, 10}) {
    HeadlessDisplay display(adapter);
    Graph g(&display);
    StartupResult r = StartChartGraphics(g);
    EXPECT_TRUE(r.ok) << adapter;
    EXPECT_TRUE(r.wrong_video) << adapter;
    EXPECT_EQ(r.driver, adapter);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(g.InGraphicsMode());
  }
}

// The failure line is "Graphics init error: " followed by the GraphErrorMsg text; the advice must
// mention --snapshot, and the display is never opened.
TEST(ChartStartup, NoGraphicsHardwareEndsWithTheInitErrorAndAdvice) {
  HeadlessDisplay display(grNotDetected);
  Graph g(&display);
  StartupResult r = StartChartGraphics(g);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.driver, grNotDetected);
  EXPECT_EQ(r.failure, "Graphics init error: Graphics hardware not detected");
  EXPECT_NE(r.advice.find("--snapshot"), std::string::npos);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(display.IsOpen());
}

TEST(ChartStartup, ADamagedImageNamesItselfAndStopsTheRegistration) {
  // Sixty-four identical bytes that the registration is expected to report as damaged, whichever
  // slot they are put in.
  std::vector<unsigned char> bad(64, 0xAA);
  BgiImage damaged{bad.data(), bad.size()};
  struct Case {
    // A pointer to a member picks which image of StartupImages a case replaces, so one loop covers
    // the driver and each font.
    BgiImage StartupImages::*slot;
    std::string line;
  } cases[] = {
      {&StartupImages::driver, "EGA/VGA:Graphics driver damaged"}, {&StartupImages::gothic, "Gothic:Font damaged"},
      {&StartupImages::sans_serif, "SansSerif:Font damaged"},      {&StartupImages::small, "Small:Font damaged"},
      {&StartupImages::triplex, "Triplex:Font damaged"},
  };
  for (const Case& c : cases) {
    HeadlessDisplay display;
    Graph g(&display);
    StartupImages images;
    // Only the chosen slot changes; every other slot keeps what a default-constructed
    // StartupImages holds.
    images.*c.slot = damaged;
    StartupResult r = StartChartGraphics(g, images);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, c.line);
    EXPECT_EQ(r.exit_code, 1);
    // No open shows that the registration fails before the display is ever opened.
    EXPECT_EQ(display.Opens(), 0) << "no graphics mode entered";
  }
  // Two damaged fonts: only the first in registration order is reported.
  HeadlessDisplay display;
  Graph g(&display);
  StartupImages images;
  images.small = damaged;
  images.sans_serif = damaged;
  // The expected line names SansSerif and not Small, so SansSerif is registered before Small.
  EXPECT_EQ(RegisterDriverAndFonts(g, images).failure, "SansSerif:Font damaged");
}

}  // namespace
}  // namespace qv
