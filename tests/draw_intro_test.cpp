// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/draw/intro.h"
#include "tests/draw_support.h"

namespace qv {
namespace {

using test::StartedGraph;
using test::WatchedClock;

TEST(IntroTables, FirstEntriesFollowTheSine) {
  const IntroTables t = BuildIntroTables();
  EXPECT_EQ(t.cyan[0], 280);
  EXPECT_EQ(t.blue[0], 280);
  EXPECT_EQ(t.green[0], 280);
  EXPECT_EQ(t.cyan[1], 278);   // 280 + Round(55 * sin(-0.041))
  EXPECT_EQ(t.blue[1], 278);   // 280 + Round(-2.09)
  EXPECT_EQ(t.green[1], 278);  // 280 + Round(55 * sin(-0.034))
  // A quarter period in, the curves stand near their peak above the baseline.
  EXPECT_EQ(t.cyan[38], 280 + static_cast<int>(std::lround(55 * std::sin(-38 * 0.041))));
  for (const IntroTable* table : {&t.cyan, &t.blue, &t.green}) {
    const auto [lo, hi] = std::minmax_element(table->begin(), table->end());
    EXPECT_EQ(*lo, 225);
    EXPECT_EQ(*hi, 335);
  }
}

TEST(IntroTables, ScrollMovesOneEntryAndRepeatsWholePeriods) {
  const IntroTables before = BuildIntroTables();
  IntroTables t = before;
  ScrollIntroTables(t);  // the second frame
  for (int i = 0; i < 639; ++i) {
    ASSERT_EQ(t.cyan[i], before.cyan[i + 1]) << i;
    ASSERT_EQ(t.blue[i], before.blue[i + 1]) << i;
    ASSERT_EQ(t.green[i], before.green[i + 1]) << i;
  }
  EXPECT_EQ(t.cyan[639], t.cyan[26]);
  EXPECT_EQ(t.blue[639], t.blue[308]);
  EXPECT_EQ(t.green[639], t.green[454]);
}

TEST(IntroTables, ScrolledCurvesStayCloseToTheSine) {
  // Over a whole intro the repeated values keep following the sine without
  // a visible break: at most a few pixels off.
  IntroTables t = BuildIntroTables();
  const int frames = 770;
  for (int f = 0; f < frames; ++f) ScrollIntroTables(t);
  for (int i = 0; i < 640; ++i) {
    const double k = -(i + frames);
    EXPECT_NEAR(t.cyan[i], 280 + 55 * std::sin(k * kCyanStep), 3.0) << i;
    EXPECT_NEAR(t.blue[i], 280 + 55 * std::sin(k * kBlueStep), 3.0) << i;
    EXPECT_NEAR(t.green[i], 280 + 55 * std::sin(k * kGreenStep), 3.0) << i;
  }
}

TEST(IntroTables, ColumnsMapToSpreadEntries) {
  EXPECT_EQ(BlueIndexAt(0), 0);
  EXPECT_EQ(BlueIndexAt(638), 510);
  EXPECT_EQ(GreenIndexAt(638), 447);
  EXPECT_EQ(BlueIndexAt(2), 2);   // 1.6
  EXPECT_EQ(GreenIndexAt(2), 1);  // 1.4
  EXPECT_EQ(GreenIndexAt(6), 4);  // 4.2
}

TEST(IntroTickWindow, BoundsAreTwoHundredTicksEitherSide) {
  const IntroTickWindow w = MakeIntroTickWindow(1000);
  EXPECT_EQ(w.upper, 1200);
  EXPECT_EQ(w.lower, 800);
  EXPECT_TRUE(w.Contains(1000));
  EXPECT_TRUE(w.Contains(1199));
  EXPECT_FALSE(w.Contains(1200));
  EXPECT_FALSE(w.Contains(800));
  EXPECT_TRUE(w.Contains(801));

  // Near midnight the upper limit is never reached; the reset to 0 ends it.
  const IntroTickWindow m = MakeIntroTickWindow(1572950);
  EXPECT_TRUE(m.Contains(1573039));
  EXPECT_FALSE(m.Contains(0));
  // Just after midnight the lower limit is negative and 0 lies inside.
  EXPECT_TRUE(MakeIntroTickWindow(10).Contains(0));
}

TEST(FramePacer, KeepsSeventyFramesASecond) {
  FramePacer pacer(5000, 70);
  uint64_t now = 5000;
  std::vector<int> waits;
  for (int f = 0; f < 70; ++f) {
    const int w = pacer.WaitAfterFrame(now);
    waits.push_back(w);
    now += static_cast<uint64_t>(w);
  }
  EXPECT_EQ(now, 6000u);
  for (int w : waits) EXPECT_TRUE(w == 14 || w == 15) << w;
}

TEST(FramePacer, LateFrameIsNotMadeUpWithABurst) {
  FramePacer pacer(0, 70);
  EXPECT_EQ(pacer.WaitAfterFrame(3), 11);   // drawn in 3 ms, due at 14
  EXPECT_EQ(pacer.WaitAfterFrame(100), 0);  // a slow frame, due at 28
  // The next frames are spaced a full frame time from the late one.
  EXPECT_EQ(pacer.WaitAfterFrame(100), 14);
  EXPECT_EQ(pacer.WaitAfterFrame(114), 14);
}

class IntroFrame : public ::testing::Test {
 protected:
  StartedGraph g;
};

TEST_F(IntroFrame, DrawsCurvesBaselineAndTexts) {
  IntroTables t = BuildIntroTables();
  for (int i = 0; i < 40; ++i) ScrollIntroTables(t);
  g.graph.SetActivePage(1);
  g.graph.SetLineStyle(1, 0, 1);
  DrawIntroFrame(g.graph, t);
  // Three curves at column 100 lie far apart; each dot has its colour.
  EXPECT_EQ(g.Pixel(1, 100, t.cyan[100]), 11);
  EXPECT_EQ(g.Pixel(1, 100, t.blue[BlueIndexAt(100)]), 9);
  EXPECT_EQ(g.Pixel(1, 100, t.green[GreenIndexAt(100)]), 10);
  // Only even columns carry dots.
  int odd = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    if (y != 280) odd += g.Pixel(1, 101, y) != 0;
  EXPECT_EQ(odd, 0);
  // The dotted light red baseline: some of row 280 lit, not all.
  int lit = 0;
  for (int x = 0; x < kScreenWidth; ++x) lit += g.Pixel(1, x, 280) == 12;
  EXPECT_GT(lit, 150);
  EXPECT_LT(lit, 500);
  // The product word and the notice in cyan above the curves.
  int cyan = 0;
  for (int y = 60; y < 150; ++y)
    for (int x = 170; x < 560; ++x) cyan += g.Pixel(1, x, y) == 3;
  EXPECT_GT(cyan, 200);
  // Nothing landed on the page on view.
  EXPECT_EQ(std::count_if(g.graph.PagePixels(0), g.graph.PagePixels(0) + kScreenWidth * kScreenHeight,
                          [](uint8_t p) { return p != 0; }),
            0);
}

// A whole intro on a virtual clock, noting every end test.
struct EndTest {
  uint32_t ticks;
  uint64_t ms;
  int visual;
  int active;
  int presents;  // pictures shown so far
};

class IntroRun : public ::testing::Test {
 protected:
  std::vector<EndTest> Run(uint32_t start_ticks, uint64_t first_frame_ms = 0) {
    clock_.SetTicks(start_ticks);
    WatchedClock watched(clock_);
    std::vector<EndTest> tests;
    int millis_reads = 0;
    watched.on_millis = [&] {
      // The second reading comes right after the first frame is shown.
      if (++millis_reads == 2) clock_.Advance(first_frame_ms);
    };
    watched.on_ticks = [&](uint32_t t) {
      tests.push_back({t, clock_.Millis(), g.graph.VisualPage(), g.graph.ActivePage(), g.display.Presents()});
    };
    RunIntroAnimation(g.graph, watched);
    return tests;
  }
  VirtualClock clock_;
  StartedGraph g;
};

TEST_F(IntroRun, EndsAfterTheFrameDuringWhichTwoHundredTicksPassed) {
  const std::vector<EndTest> t = Run(1000);
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t.front().ticks, 1000u);  // the start reading
  for (size_t i = 1; i + 1 < t.size(); ++i) ASSERT_LT(t[i].ticks, 1200u) << i;
  EXPECT_EQ(t.back().ticks, 1200u);
  // About eleven seconds at 70 frames a second.
  const size_t frames = t.size() - 1;
  EXPECT_NEAR(static_cast<double>(frames), 200 / 18.2065 * 70, 3);
  EXPECT_NEAR(static_cast<double>(t.back().ms - t.front().ms), 10985, 20);
}

TEST_F(IntroRun, EveryFrameIsShownWithOnePageSwitch) {
  const std::vector<EndTest> t = Run(1000);
  for (size_t i = 1; i < t.size(); ++i) {
    // Frame 1 is drawn on page 0 and shows it, frame 2 page 1, and so on.
    const int page = static_cast<int>((i - 1) % 2);
    ASSERT_EQ(t[i].visual, page) << i;
    ASSERT_EQ(t[i].active, page) << i;
    // The screen changed exactly once during the frame: when its page was
    // put on view, finished.
    if (i >= 2) {
      ASSERT_EQ(t[i].presents - t[i - 1].presents, 1) << i;
    }
    // Frames are paced 14 or 15 ms apart.
    if (i >= 2) {
      ASSERT_TRUE(t[i].ms - t[i - 1].ms == 14 || t[i].ms - t[i - 1].ms == 15) << i;
    }
  }
}

TEST_F(IntroRun, EndsAtTheMidnightReset) {
  const std::vector<EndTest> t = Run(1572950);
  ASSERT_GE(t.size(), 2u);
  for (size_t i = 1; i + 1 < t.size(); ++i) ASSERT_GE(t[i].ticks, 1572950u) << i;
  EXPECT_LT(t.back().ticks, 10u);
  // 90 ticks before midnight: about five seconds of frames.
  EXPECT_NEAR(static_cast<double>(t.size() - 1), 90 / 18.2065 * 70, 3);
}

TEST_F(IntroRun, VerySlowFirstFrameGivesExactlyOneFrame) {
  const std::vector<EndTest> t = Run(1000, 12000);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_GE(t.back().ticks, 1200u);
  EXPECT_EQ(t.back().visual, 0);
}

TEST_F(IntroRun, LastFrameIsOnView) {
  Run(50000);
  const int page = g.graph.VisualPage();
  int dots = 0;
  for (int x = 0; x < kScreenWidth; x += 2)
    for (int y = 225; y <= 335; ++y) dots += g.Pixel(page, x, y) == 11;
  EXPECT_GE(dots, 300);
}

}  // namespace
}  // namespace qv
