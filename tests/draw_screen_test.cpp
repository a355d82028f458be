// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "chart/draw/chart_screen.h"
#include "tests/draw_support.h"

namespace qv {
namespace {

using test::CaptionFor;
using test::SampleChart;
using test::StartedGraph;

// ---- pure geometry ----

struct BarCase {
  int percent;
  BarShape shape;
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << "V = " << c.percent; }

class BarShapes : public ::testing::TestWithParam<BarCase> {};

TEST_P(BarShapes, FollowPointSevenThreePixelsAPercent) { EXPECT_EQ(BarFor(GetParam().percent), GetParam().shape); }

INSTANTIATE_TEST_SUITE_P(Values, BarShapes,
                         ::testing::Values(BarCase{100, {42, 115, 10, false}}, BarCase{99, {43, 115, 10, true}},
                                           BarCase{88, {51, 115, 10, true}}, BarCase{80, {57, 115, 10, true}},
                                           BarCase{50, {79, 115, 10, true}},  // 78.5 rounds away from zero
                                           BarCase{13, {106, 115, 10, true}}, BarCase{0, {117, 127, 12, true}},
                                           BarCase{-13, {127, 136, 14, true}},
                                           BarCase{-50, {127, 164, 14, true}},  // 163.5
                                           BarCase{-100, {127, 200, 14, true}}));

TEST(ChartGeometry, MarkerSitsHigherForCritical) {
  EXPECT_EQ(MarkerY("c"), 206);
  EXPECT_EQ(MarkerY("+"), 207);
  EXPECT_EQ(MarkerY("-"), 207);
}

TEST(ChartGeometry, ReadingStartsLowerForShorterReadings) {
  Reading r;
  r.lines = {"a", "b", "c", "d", "e", "f"};
  EXPECT_EQ(ReadingStartY(r), 226);
  r.lines[5] = " ";
  EXPECT_EQ(ReadingStartY(r), 232);
  r.lines[4] = " ";
  EXPECT_EQ(ReadingStartY(r), 238);
  // A blank fifth line alone does not move the reading.
  r.lines[5] = "f";
  EXPECT_EQ(ReadingStartY(r), 226);
}

TEST(ChartGeometry, CentringDropsTheOddPixel) {
  EXPECT_EQ(DayPanelX(100), 447);
  EXPECT_EQ(DayPanelX(101), 447);
  EXPECT_EQ(CentredIn(428, 460, 7), 441);
  EXPECT_EQ(CentredIn(56, 154, 40), 85);
}

TEST(ChartGeometry, BornCaptionKeepsFourteenCharacters) {
  EXPECT_EQ(BornCaption("Wednesday"), "Born Wednesday");
  EXPECT_EQ(BornCaption("Sunday"), "Born Sunday");
  EXPECT_EQ(BornCaption("Wednesdayyyy"), "Born Wednesday");
}

// ---- the heading's split, with made-up letter widths ----

class HeadingSplit : public ::testing::Test {
 protected:
  std::map<char, double> widths{{' ', 12}, {'Q', 20}, {'u', 12}, {'o', 11}, {'r', 9}, {'v', 12},
                                {'a', 12}, {'l', 6},  {'e', 11}, {'2', 10}, {'.', 5}};
  double Width(std::string_view s) const {
    double w = 0;
    for (char c : s) w += widths.at(c);
    return w;
  }
  HeadingPlan Plan(std::string clipped_letters) const {
    return PlanHeading(
        "Quorvale", "v2.2", 207, [this](std::string_view s) { return Width(s); },
        [clipped_letters](char c) { return clipped_letters.find(c) != std::string::npos; });
  }
  // Every letter of every piece lands in its slot of the whole heading, to
  // within half a pixel when widths carry fractions.
  void ExpectSlots(const HeadingPlan& p) const {
    const std::string heading = "Quorvale v2.2";
    std::vector<TextPiece> all = p.clipped;
    all.insert(all.end(), p.middle.begin(), p.middle.end());
    all.push_back(p.last);
    for (const TextPiece& piece : all) {
      // Where the piece's letters belong: its text after the leading blanks
      // matches the heading there, blanks standing for clipped letters.
      const size_t lead = piece.text.find_first_not_of(' ');
      ASSERT_NE(lead, std::string::npos);
      const std::string core = piece.text.substr(lead);
      size_t at = 0;
      for (; at + core.size() <= heading.size(); ++at) {
        bool match = true;
        for (size_t j = 0; j < core.size(); ++j) match = match && (core[j] == ' ' || core[j] == heading[at + j]);
        if (match) break;
      }
      ASSERT_LE(at + core.size(), heading.size()) << piece.text;
      double x = piece.x + Width(piece.text.substr(0, lead));
      for (size_t j = 0; j < core.size(); ++j) {
        if (core[j] != ' ') {
          EXPECT_NEAR(x, 207 + Width(heading.substr(0, at + j)), 0.5) << piece.text << " letter " << j;
        }
        x += widths.at(core[j]);
      }
    }
  }
};

TEST_F(HeadingSplit, LeadingTailedLetterIsDrawnFirstAlone) {
  const HeadingPlan p = Plan("Q");
  ASSERT_EQ(p.clipped.size(), 1u);
  EXPECT_EQ(p.clipped[0], (TextPiece{207, "Q"}));
  ASSERT_EQ(p.middle.size(), 1u);
  EXPECT_EQ(p.middle[0].text, " uorval ");
  EXPECT_EQ(p.last.text, "       e v2.2");
  ExpectSlots(p);
}

TEST_F(HeadingSplit, BlankWideClippedLetterBecomesABlankInTheRest) {
  const HeadingPlan p = Plan("Qu");  // 'u' is as wide as a blank
  ASSERT_EQ(p.clipped.size(), 2u);
  EXPECT_EQ(p.clipped[1].text, " u");
  ASSERT_EQ(p.middle.size(), 1u);
  EXPECT_EQ(p.middle[0].text, "  orval ");
  ExpectSlots(p);
}

TEST_F(HeadingSplit, OtherClippedLetterSplitsTheRest) {
  const HeadingPlan p = Plan("r");
  ASSERT_EQ(p.clipped.size(), 1u);
  EXPECT_EQ(p.clipped[0].text, "   r");
  ASSERT_EQ(p.middle.size(), 2u);
  EXPECT_EQ(p.middle[0].text, "Quo");
  EXPECT_EQ(p.middle[0].x, 207);
  EXPECT_EQ(p.middle[1].text, "    val ");
  ExpectSlots(p);
}

TEST_F(HeadingSplit, NoDescendersMeansOneMiddlePiece) {
  const HeadingPlan p = Plan("");
  EXPECT_TRUE(p.clipped.empty());
  ASSERT_EQ(p.middle.size(), 1u);
  EXPECT_EQ(p.middle[0], (TextPiece{207, "Quorval "}));
  ExpectSlots(p);
}

TEST_F(HeadingSplit, FractionalWidthsPickTheClosestBlankCount) {
  widths = {{' ', 21.6},  {'Q', 34.56}, {'u', 24.3}, {'o', 23.9}, {'r', 18.9}, {'v', 24.3},
            {'a', 22.95}, {'l', 13.5},  {'e', 18.9}, {'2', 27.0}, {'.', 16.2}};
  const HeadingPlan p = Plan("Q");
  ExpectSlots(p);
  // "u" belongs at 241.56: one blank from 220 puts it at 241.6, closer
  // than any whole pixel alone.
  ASSERT_EQ(p.middle.size(), 1u);
  EXPECT_EQ(p.middle[0], (TextPiece{220, " uorval "}));
}

TEST_F(HeadingSplit, LastLetterIsNeverClipped) {
  const HeadingPlan p = Plan("e");
  EXPECT_TRUE(p.clipped.empty());
  ExpectSlots(p);
}

// ---- the drawn chart ----

class ChartScreen : public ::testing::Test {
 protected:
  void Draw(const ChartData& data) {
    // As after the intro: page 0 on view with a frame on it.
    g.graph.SetActivePage(0);
    g.graph.SetColor(11);
    g.graph.Line(0, 300, 639, 300);
    DrawChartScreen(g.graph, data);
  }
  int At(int x, int y) const { return g.Pixel(1, x, y); }
  // The sample chart with these percentages and their captions.
  static ChartData WithPercents(const std::array<int, kCycles>& percents) {
    ChartData data = SampleChart();
    for (int i = 0; i < kCycles; ++i) {
      data.rhythms.percent[i] = static_cast<int16_t>(percents[i]);
      data.captions.cycles[i] = CaptionFor(percents[i]);
    }
    return data;
  }
  // The box around the pixels of `colour` in a rectangle of page 1.
  Rect InkBox(const Rect& area, int colour) const {
    Rect box{kScreenWidth, kScreenHeight, -1, -1};
    for (int y = area.top; y <= area.bottom; ++y)
      for (int x = area.left; x <= area.right; ++x)
        if (At(x, y) == colour) {
          box.left = std::min(box.left, x), box.top = std::min(box.top, y);
          box.right = std::max(box.right, x), box.bottom = std::max(box.bottom, y);
        }
    return box;
  }
  StartedGraph g;
};

TEST_F(ChartScreen, EndsWithPageOneShownAndActive) {
  Draw(SampleChart());
  EXPECT_EQ(g.graph.VisualPage(), 1);
  EXPECT_EQ(g.graph.ActivePage(), 1);
  // Page 0 still holds what was there before.
  EXPECT_EQ(g.Pixel(0, 320, 300), 11);
  EXPECT_EQ(g.Pixel(0, 320, 100), 0);
}

TEST_F(ChartScreen, PanelsAreFilled) {
  Draw(SampleChart());
  // Background: light blue dots on black; the dark panel.
  int dots = 0, black = 0;
  for (int x = 0; x < 40; ++x) {
    dots += At(x, 10) == 9;
    black += At(x, 10) == 0;
  }
  EXPECT_GT(dots, 0);
  EXPECT_GT(black, 0);
  EXPECT_EQ(dots + black, 40);
  EXPECT_EQ(At(45, 310), 8);
  EXPECT_EQ(At(595, 150), 8);
  // Value panels grey above the bars (the sample's tops are 127, 127, 69).
  for (const Rect& r : kValuePanels) {
    EXPECT_EQ(At(r.left + 20, 55), 7) << r.left;
    EXPECT_EQ(At(r.right - 4, 120), 7) << r.left;  // in the zero band
  }
  // Day and reading panels cyan.
  EXPECT_EQ(At(kDayPanel.left + 4, 190), 3);
  EXPECT_EQ(At(kDayPanel.right - 4, 45), 3);
  EXPECT_EQ(At(kReadingPanel.left + 4, 300), 3);
  EXPECT_EQ(At(kReadingPanel.right - 4, 229), 3);
  // Rims: light blue outside, blue inner edge on the right and bottom.
  EXPECT_EQ(At(54, 120), 9);
  EXPECT_EQ(At(100, 40), 9);
  EXPECT_EQ(At(156, 120), 9);
  EXPECT_EQ(At(100, 202), 9);
  EXPECT_EQ(At(153, 60), 1);
  EXPECT_EQ(At(100, 199), 1);
  // Scale lines.
  // Scale lines where no bar or ink line covers them (bars -50, -100, 63).
  EXPECT_EQ(At(60, 115), 8);
  EXPECT_EQ(At(300, 125), 8);
}

struct DrawnBar {
  int percent;
  int top, bottom, outline;
  bool ink;
};

void PrintTo(const DrawnBar& b, std::ostream* os) { *os << "V = " << b.percent; }

class ChartBars : public ChartScreen, public ::testing::WithParamInterface<DrawnBar> {};

TEST_P(ChartBars, BarHasItsGeometryOnScreen) {
  const DrawnBar b = GetParam();
  Draw(WithPercents({b.percent, b.percent, b.percent}));
  const CycleCaption c = CaptionFor(b.percent);
  for (int i = 0; i < kCycles; ++i) {
    const int L = kBarLeft[i], R = kBarRight[i];
    SCOPED_TRACE(L);
    // Outline on all four sides, clear of the centred label.
    EXPECT_EQ(At(L + 2, b.top), b.outline);
    EXPECT_EQ(At(L + 2, b.bottom), b.outline);
    EXPECT_EQ(At(L, (b.top + b.bottom) / 2), b.outline);
    EXPECT_EQ(At(R, (b.top + b.bottom) / 2), b.outline);
    // Filled inside.
    EXPECT_EQ(At(L + 2, b.top + 1), c.fill);
    EXPECT_EQ(At(R - 2, b.bottom - 1), c.fill);
    // Ink lines along the end, the upper one two pixels shorter.
    if (b.ink) {
      EXPECT_EQ(At(L, b.top - 2), c.ink);
      EXPECT_EQ(At(R - 2, b.top - 2), c.ink);
      EXPECT_NE(At(R - 1, b.top - 2), c.ink);
      EXPECT_EQ(At(L, b.top - 1), c.ink);
      EXPECT_EQ(At(R - 1, b.top - 1), c.ink);
      EXPECT_NE(At(R, b.top - 1), c.ink);
      EXPECT_EQ(At(L + 2, b.top - 3), kValuePanelFill);
    } else {
      EXPECT_EQ(At(L + 2, 41), 9);  // the panel's rim stays
    }
    if (b.bottom < 199) {
      EXPECT_EQ(At(L + 2, b.bottom + 1), kValuePanelFill);
    }
    // The label in ink colour somewhere on the bar.
    int ink = 0;
    for (int y = b.top; y <= b.bottom; ++y)
      for (int x = L + 10; x < R - 10; ++x) ink += At(x, y) == c.ink;
    EXPECT_GT(ink, 10);
  }
}

INSTANTIATE_TEST_SUITE_P(ListedValues, ChartBars,
                         ::testing::Values(DrawnBar{100, 42, 115, 10, false}, DrawnBar{88, 51, 115, 10, true},
                                           DrawnBar{50, 79, 115, 10, true}, DrawnBar{0, 117, 127, 12, true},
                                           DrawnBar{-50, 127, 164, 14, true}, DrawnBar{-100, 127, 200, 14, true}));

// Every label the bars can carry sits inside its bar with a blank row of
// the fill between it and the outline, centred on the bar: the shortest bars
// (13 to 17 above and below zero, and the 11-pixel zero bar) included.
TEST_F(ChartScreen, LabelsSitInsideTheirBarsClearOfTheLines) {
  std::vector<int> percents;
  for (int v = -100; v <= 100; ++v)
    if (v == 0 || std::abs(v) >= 13) percents.push_back(v);
  while (percents.size() % kCycles != 0) percents.push_back(0);
  for (size_t i = 0; i < percents.size(); i += kCycles) {
    const ChartData data = WithPercents({percents[i], percents[i + 1], percents[i + 2]});
    Draw(data);
    for (int c = 0; c < kCycles; ++c) {
      const BarShape bar = BarFor(data.rhythms.percent[c]);
      const Rect label =
          InkBox({kBarLeft[c] + 1, bar.top + 1, kBarRight[c] - 1, bar.bottom - 1}, data.captions.cycles[c].ink);
      SCOPED_TRACE(::testing::Message() << "V = " << data.rhythms.percent[c] << ", bar " << bar.top << " .. "
                                        << bar.bottom);
      ASSERT_GE(label.bottom, label.top) << "no label";
      EXPECT_GE(label.top, bar.top + 2);
      EXPECT_LE(label.bottom, bar.bottom - 2);
      EXPECT_NEAR((label.top + label.bottom) / 2.0, (bar.top + bar.bottom) / 2.0, 1.0);
      EXPECT_NEAR((label.left + label.right) / 2.0, (kBarLeft[c] + kBarRight[c]) / 2.0, 2.0);
    }
  }
}

// Each state marker sits centred in its box, a blank row of the fill between
// it and the box's inner edges.
TEST_F(ChartScreen, MarkersSitCentredInTheirBoxes) {
  const ChartData data = WithPercents({50, 0, -50});  // "+", "c", "-"
  Draw(data);
  for (int i = 0; i < kCycles; ++i) {
    const Rect r = kMarkerBoxes[i];
    const CycleCaption& c = data.captions.cycles[i];
    SCOPED_TRACE(c.marker);
    const Rect marker = InkBox({r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, c.ink);
    ASSERT_GE(marker.bottom, marker.top) << "no marker";
    EXPECT_GE(marker.top, r.top + 3);
    EXPECT_LE(marker.bottom, r.bottom - 3);
    EXPECT_NEAR((marker.top + marker.bottom) / 2.0, (r.top + r.bottom) / 2.0, 0.5);
    EXPECT_NEAR((marker.left + marker.right) / 2.0, (r.left + r.right) / 2.0, 1.5);
  }
}

// No text touches the rim of a panel: the first row and column inside each
// rim keep the panel's fill, and the rows just outside the reading panel's
// and value panels' rims stay clear of the texts below them.
TEST_F(ChartScreen, TextsStayClearOfThePanelRims) {
  ChartData data = SampleChart();
  for (const std::string& name : {std::string("Sample Name"), std::string("Bartholomew Q. Longname")}) {
    data.person.name = name;
    for (const char* weekday : {"Wednesday", "Thursday"}) {
      data.day.weekday_name = weekday;
      Draw(data);
      for (const Rect& r : {kDayPanel, kReadingPanel}) {
        SCOPED_TRACE(::testing::Message() << name << ", " << weekday << ", panel at " << r.left << "," << r.top);
        for (int x = r.left + 2; x <= r.right - 2; ++x) {
          EXPECT_EQ(At(x, r.top + 2), kTextPanelFill) << x;
          EXPECT_EQ(At(x, r.bottom - 2), kTextPanelFill) << x;
        }
        for (int y = r.top + 2; y <= r.bottom - 2; ++y) {
          EXPECT_EQ(At(r.left + 2, y), kTextPanelFill) << y;
          EXPECT_EQ(At(r.right - 2, y), kTextPanelFill) << y;
        }
      }
      // Under the reading panel's rim (rows up to 308): the exit prompt.
      for (int x = kReadingPanel.left; x <= kReadingPanel.right + 3; ++x) EXPECT_EQ(At(x, 309), 8) << x;
      // Under the value panels' rims (rows up to 203): the captions.
      for (int x = kValuePanels[0].left; x <= kValuePanels[2].right + 3; ++x) EXPECT_EQ(At(x, 204), 8) << x;
    }
  }
}

TEST_F(ChartScreen, MarkerBoxesShowTheirStateColours) {
  const ChartData data = WithPercents({50, 0, -50});
  Draw(data);
  for (int i = 0; i < kCycles; ++i) {
    const Rect r = kMarkerBoxes[i];
    const CycleCaption& c = data.captions.cycles[i];
    SCOPED_TRACE(r.left);
    EXPECT_EQ(At(r.left, 212), 9);
    EXPECT_EQ(At(r.right, 212), 9);
    EXPECT_EQ(At(r.left + 5, 208), 9);
    EXPECT_EQ(At(r.left + 5, 218), 9);
    EXPECT_EQ(At(r.left + 1, 212), c.ink);
    EXPECT_EQ(At(r.left + 5, 209), c.ink);
    EXPECT_EQ(At(r.right - 1, 212), c.edge);
    EXPECT_EQ(At(r.left + 5, 217), c.edge);
    EXPECT_EQ(At(r.left + 3, 211), c.fill);
    // The marker in ink near the middle.
    int ink = 0;
    for (int y = 210; y <= 216; ++y)
      for (int x = r.left + 8; x <= r.right - 8; ++x) ink += At(x, y) == c.ink;
    EXPECT_GT(ink, 0);
  }
}

TEST_F(ChartScreen, ReadingStartsWhereItsLengthSays) {
  // Rows 226 .. 237 hold the first line of a six-line reading and nothing
  // of a four-line one.
  auto inked = [this](int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = 60; x < 580; ++x) n += At(x, y) == 0;
    return n;
  };
  ChartData data = SampleChart();
  Draw(data);
  EXPECT_GT(inked(226, 236), 50);
  data.reading.lines[4] = " ";
  data.reading.lines[5] = " ";
  Draw(data);
  EXPECT_EQ(inked(226, 236), 0);
  EXPECT_GT(inked(238, 248), 50);
}

TEST_F(ChartScreen, DayPanelTextsAreCentred) {
  ChartData data = SampleChart();
  for (const std::string& name :
       {std::string("Al"), std::string("Sample Name"), std::string("Bartholomew Q. Longname")}) {
    data.person.name = name;
    Draw(data);
    int lo = kScreenWidth, hi = -1;
    for (int y = 99; y < 111; ++y)
      for (int x = kDayPanel.left + 3; x < kDayPanel.right - 2; ++x)
        if (At(x, y) == 0) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    ASSERT_GE(hi, lo) << name;
    EXPECT_NEAR((lo + hi) / 2.0, kDayPanelCentre, 3) << name;
  }
}

TEST_F(ChartScreen, HeadingMatchesTheWholeLineAboveThePanel) {
  Draw(SampleChart());
  // The whole heading drawn in one piece on a cleared page, for reference.
  // The pieces start at whole pixels where the one-piece line carries a
  // fraction of a pixel, so a stroke may land one pixel aside.
  StartedGraph ref;
  ref.graph.SetActivePage(1);
  ref.graph.SetColor(11);
  ref.graph.SetTextStyle(kGothicFont, 0, 3);
  ref.graph.OutTextXY(kHeadingX, kHeadingY, "Quorvale v2.2");
  auto near = [](auto&& lit, int x, int y) { return lit(x - 1, y) || lit(x, y) || lit(x + 1, y); };
  auto in_ref = [&](int x, int y) { return ref.Pixel(1, x, y) == 11; };
  auto in_chart = [&](int x, int y) { return At(x, y) == 11; };
  int above = 0, exact = 0, below_ref = 0, below = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 1; x + 1 < kScreenWidth; ++x) {
      if (y < 30) {
        if (in_chart(x, y)) {
          ASSERT_TRUE(near(in_ref, x, y)) << x << "," << y;
        }
        if (in_ref(x, y)) {
          ASSERT_TRUE(near(in_chart, x, y)) << x << "," << y;
        }
        above += in_chart(x, y);
        exact += in_chart(x, y) && in_ref(x, y);
      } else {
        if (in_chart(x, y)) {
          ASSERT_TRUE(near(in_ref, x, y)) << x << "," << y;
        }
        below += in_chart(x, y);
        below_ref += in_ref(x, y);
      }
    }
  EXPECT_GT(above, 300);
  EXPECT_GT(exact, above * 9 / 10);
  // Both start at the same column: the heading keeps its left end at 207.
  auto leftmost = [](auto&& lit) {
    int left = kScreenWidth;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (lit(x, y)) left = std::min(left, x);
    return left;
  };
  EXPECT_EQ(leftmost(in_chart), leftmost(in_ref));
  // Some descender was clipped by the bar over the panel's top rows.
  EXPECT_LT(below, below_ref);
}

TEST_F(ChartScreen, FooterAndCaptions) {
  Draw(SampleChart());
  auto count = [this](int x0, int y0, int x1, int y1, int colour) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += At(x, y) == colour;
    return n;
  };
  EXPECT_GT(count(150, 321, 500, 334, 2), 50);  // notice line in green
  EXPECT_GT(count(200, 308, 450, 320, 7), 50);  // exit prompt in grey
  EXPECT_GT(count(76, 205, 140, 220, 15), 30);  // "Physical" in white
  EXPECT_GT(count(414, 206, 425, 218, 11), 5);  // box letter "P"
}

}  // namespace
}  // namespace qv
