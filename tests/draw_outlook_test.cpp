// SPDX-License-Identifier: MIT
// The outlook page: where days and percentages land, and what the drawn
// page shows for one person and for two.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "chart/core/outlook.h"
#include "chart/draw/outlook_screen.h"
#include "tests/chart_support.h"
#include "tests/draw_support.h"

namespace qv {
namespace {

using test::StartedGraph;

const Date kJune10 = MakeDate(1993, 6, 10);

PersonOutlook OutlookOf(std::string_view record, int days, const Date& start = kJune10) {
  return test::OutlookOf(record, start, days);
}

// ---- where things go ----

TEST(OutlookGeometry, DaysSpreadOverThePlotAndPercentsAsTheBars) {
  EXPECT_EQ(OutlookX(0, 31), kOutlookFirstX);
  EXPECT_EQ(OutlookX(30, 31), kOutlookLastX);
  EXPECT_EQ(OutlookX(15, 31), (kOutlookFirstX + kOutlookLastX) / 2);
  EXPECT_EQ(OutlookX(61, 62), kOutlookLastX);
  EXPECT_EQ(OutlookY(0), kOutlookZeroY);
  // 0.73 pixels a percent, as the chart's bars: 100 is 73 above the zero
  // line, 50 is 36.5 (rounded away from zero).
  EXPECT_EQ(OutlookY(100), kOutlookZeroY - 73);
  EXPECT_EQ(OutlookY(-100), kOutlookZeroY + 73);
  EXPECT_EQ(OutlookY(50), kOutlookZeroY - 37);
  EXPECT_EQ(OutlookY(-50), kOutlookZeroY + 37);
  // All of it inside the plot panel, the labels too.
  EXPECT_GT(OutlookY(100) - 8, kOutlookPlotPanel.top + 1);
  EXPECT_LT(kOutlookNumbersY + 10, kOutlookPlotPanel.bottom - 1);
}

TEST(OutlookGeometry, LabelsStandApartByDaysOrWeeks) {
  struct Case {
    int count, width, step;
  };
  // 31 days are 15.6 pixels apart, 62 days 7.7.
  for (const Case c : {Case{31, 8, 1}, Case{31, 11, 1}, Case{31, 12, 2}, Case{62, 3, 1}, Case{62, 4, 2},
                       Case{62, 11, 2}, Case{62, 12, 7}, Case{62, 60, 7}, Case{7, 60, 1}}) {
    EXPECT_EQ(OutlookLabelStep(c.count, c.width), c.step) << c.count << " days, " << c.width << " wide";
  }
}

TEST(OutlookGeometry, RangeLines) {
  EXPECT_EQ(OutlookRangeLine(MakeDate(1993, 6, 10), MakeDate(1993, 6, 16)), "June 10 - 16,  1993");
  EXPECT_EQ(OutlookRangeLine(MakeDate(1993, 6, 10), MakeDate(1993, 7, 10)), "June 10 - July 10,  1993");
  EXPECT_EQ(OutlookRangeLine(MakeDate(1993, 12, 20), MakeDate(1994, 1, 19)), "December 20,  1993 - January 19,  1994");
}

// ---- the drawn page ----

class OutlookPage : public ::testing::Test {
 protected:
  void Draw(const PersonOutlook& first, const PersonOutlook* second = nullptr) {
    Draw(second ? People{&first, second} : People{&first});
  }
  void Draw(const People& people) {
    g.graph.SetActivePage(0);
    g.graph.SetColor(11);
    g.graph.Line(0, 300, 639, 300);
    DrawOutlookScreen(g.graph, people);
  }
  int At(int x, int y) const { return g.Pixel(1, x, y); }
  // The cycle colours found in a column of the plot around y.
  bool ColourNear(int colour, int x, int y, int reach = 1) const {
    for (int dy = -reach; dy <= reach; ++dy) {
      if (At(x, y + dy) == colour) return true;
    }
    return false;
  }
  StartedGraph g;
};

TEST_F(OutlookPage, EndsWithPageOneShownAndThePanelsOfTheChart) {
  Draw(OutlookOf("05051960xSample Name", 31));
  EXPECT_EQ(g.graph.VisualPage(), 1);
  EXPECT_EQ(g.graph.ActivePage(), 1);
  EXPECT_EQ(g.Pixel(0, 320, 300), 11) << "page 0 kept the intro's frame";
  EXPECT_EQ(At(45, 150), 8) << "dark panel";
  EXPECT_EQ(At(kOutlookTitlePanel.left + 4, 70), kTextPanelFill);
  EXPECT_EQ(At(kOutlookPlotPanel.left + 4, 120), kValuePanelFill);
  // Thick rims: light blue outside, the blue inner edge on the right.
  EXPECT_EQ(At(kOutlookPlotPanel.left, 120), 9);
  EXPECT_EQ(At(kOutlookPlotPanel.right + 2, 120), 9);
  EXPECT_EQ(At(kOutlookPlotPanel.right - 1, 120), 1);
  // The zero line, clear of curves at its left end.
  EXPECT_EQ(At(kOutlookFirstX - 5, kOutlookZeroY), 8);
}

// Each curve passes through its day's percentage, in its colour, wherever
// the three curves stand apart and no critical mark covers the point.
TEST_F(OutlookPage, CurvesPassThroughEachDaysPercentages) {
  for (int count : {7, 31, 62}) {
    const PersonOutlook p = OutlookOf("05051960xSample Name", count);
    Draw(p);
    int checked = 0;
    for (int i = 0; i < count; ++i) {
      const OutlookDay& day = p.outlook.days[static_cast<size_t>(i)];
      for (int c = 0; c < kCycles; ++c) {
        const int y = OutlookY(day.rhythms.percent[static_cast<size_t>(c)]);
        bool apart = std::abs(y - kOutlookZeroY) > 9;
        for (int k = 0; k < kCycles; ++k) {
          if (k != c && std::abs(OutlookY(day.rhythms.percent[static_cast<size_t>(k)]) - y) < 5) apart = false;
        }
        if (!apart) continue;
        ++checked;
        EXPECT_TRUE(ColourNear(kCycleColours[static_cast<size_t>(c)], OutlookX(i, count), y))
            << count << " days, day " << i << ", cycle " << c;
      }
    }
    EXPECT_GT(checked, count) << count;
  }
}

TEST_F(OutlookPage, CriticalDaysAreMarkedOnTheZeroLine) {
  const PersonOutlook p = OutlookOf("05051960xSample Name", 31);
  Draw(p);
  int marks = 0;
  for (int i = 0; i < 31; ++i) {
    const OutlookDay& day = p.outlook.days[static_cast<size_t>(i)];
    const int x = OutlookX(i, 31);
    if (day.critical == 0) {
      EXPECT_NE(At(x, kOutlookZeroY), kCriticalFill) << i;
      continue;
    }
    ++marks;
    EXPECT_EQ(At(x, kOutlookZeroY), kCriticalFill) << i;
    for (int c = 0; c < kCycles; ++c) {
      if (day.Critical(c)) {
        EXPECT_EQ(At(x + 3, kOutlookZeroY - 3), kCycleColours[static_cast<size_t>(c)]) << i;
      }
    }
  }
  EXPECT_EQ(marks, 6);
}

TEST_F(OutlookPage, DoubleAndTripleDaysGetNestedMarks) {
  // Days alive 4,620 is a double (emotional and intellectual), 21,252 a
  // triple.
  PersonOutlook named{ComputeChartFromRecord("01011990xDouble", MakeDate(2000, 1, 1)).data, {}};
  named.outlook = ComputeOutlook(MakeDate(2000, 1, 1), 4620, 7);
  Draw(named);
  const int x = OutlookX(0, 7);
  EXPECT_EQ(At(x, kOutlookZeroY), kCriticalFill);
  EXPECT_EQ(At(x + 3, kOutlookZeroY - 3), kCycleColours[1]) << "the first one innermost";
  EXPECT_EQ(At(x + 5, kOutlookZeroY - 5), kCycleColours[2]);

  named.outlook = ComputeOutlook(MakeDate(2000, 1, 1), 21252, 7);
  Draw(named);
  EXPECT_EQ(At(x + 3, kOutlookZeroY + 3), kCycleColours[0]);
  EXPECT_EQ(At(x + 5, kOutlookZeroY + 5), kCycleColours[1]);
  EXPECT_EQ(At(x + 7, kOutlookZeroY + 7), kCycleColours[2]);
}

TEST_F(OutlookPage, StartDayGlowsWithTheHeading) {
  Draw(OutlookOf("05051960xSample Name", 31));
  EXPECT_EQ(At(kOutlookFirstX, OutlookY(100) - 5), kStartMarkColour) << "the arrow";
  EXPECT_EQ(At(kOutlookFirstX, OutlookY(50)), kStartMarkColour) << "the line, where no curve is";
}

TEST_F(OutlookPage, SecondPersonIsDottedWithHollowMarks) {
  const PersonOutlook p = OutlookOf("05051960xSample Name", 31);
  const PersonOutlook q = OutlookOf("03141971xAnna Example", 31);
  Draw(p, &q);
  // Between the first two days her intellectual curve runs alone (75 to
  // 88): dotted, so some columns hold it and some do not.
  int with = 0, without = 0;
  for (int x = OutlookX(0, 31) + 2; x < OutlookX(1, 31) - 1; ++x) {
    bool blue = false;
    for (int y = OutlookY(88) - 2; y <= OutlookY(75) + 2; ++y) blue = blue || At(x, y) == kCycleColours[2];
    (blue ? with : without) += 1;
  }
  EXPECT_GT(with, 2);
  EXPECT_GT(without, 2);
  // Her critical day on 16 June (physical) is a hollow mark: the zero line
  // shows through inside.
  const int x = OutlookX(6, 31);
  ASSERT_EQ(q.outlook.days[6].critical, 1);
  ASSERT_EQ(p.outlook.days[6].critical, 0);
  EXPECT_EQ(At(x + 3, kOutlookZeroY - 3), kCycleColours[0]);
  EXPECT_NE(At(x + 1, kOutlookZeroY - 1), kCriticalFill);
}

// A third person's curves are dashed: along the flat stretches of his
// curves (a peak or a trough, one row) his colour comes in runs longer than
// the second person's dots, with gaps between them.
TEST_F(OutlookPage, ThirdPersonIsDashed) {
  const PersonOutlook p = OutlookOf("05051960xSample Name", 31);
  const PersonOutlook q = OutlookOf("03141971xAnna Example", 31);
  const PersonOutlook r = OutlookOf("11231985xBob Example", 31);
  Draw({&p, &q, &r});
  int longest = 0, gaps = 0, stretches = 0;
  for (int c = 0; c < kCycles; ++c) {
    const size_t k = static_cast<size_t>(c);
    for (int i = 1; i < 31; ++i) {
      const int a = r.outlook.days[static_cast<size_t>(i - 1)].rhythms.percent[k];
      if (a != r.outlook.days[static_cast<size_t>(i)].rhythms.percent[k]) continue;
      ++stretches;
      int run = 0;
      for (int x = OutlookX(i - 1, 31); x <= OutlookX(i, 31); ++x) {
        if (At(x, OutlookY(a)) == kCycleColours[k]) {
          longest = std::max(longest, ++run);
        } else {
          run = 0;
          ++gaps;
        }
      }
    }
  }
  ASSERT_GE(stretches, 2);
  EXPECT_GE(longest, 6) << "dashes, not dots";
  EXPECT_GT(gaps, 2) << "dashes, not a solid line";
}

// The people's row of the legend stays inside the panels, long names cut
// short.
TEST_F(OutlookPage, ThreeLongNamesFitTheLegend) {
  const PersonOutlook p = OutlookOf("05051960xWWWWWWWWWWWWWWWWWWWWWWWWWW", 31);
  const PersonOutlook q = OutlookOf("03141971xMMMMMMMMMMMMMMMMMMMMMMMMMM", 31);
  const PersonOutlook r = OutlookOf("11231985xWilhelmina Montgomery-Smy", 31);
  Draw({&p, &q, &r});
  int inked = 0;
  for (int y = kOutlookCompareY; y < kOutlookCompareY + 12; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool outside = x < kOutlookPlotPanel.left || x > kOutlookPlotPanel.right + 2;
      if (!outside) {
        inked += At(x, y) == 15 ? 1 : 0;
        continue;
      }
      ASSERT_NE(At(x, y), 15) << x << "," << y << ": a caption past the panels";
    }
  }
  EXPECT_GT(inked, 100);
}

TEST(OutlookGeometry, LabelsSpreadApartAroundWhereTheyWant) {
  struct Case {
    std::vector<int> wanted;
    std::vector<int> at;
  };
  // Gap 10 within 100 .. 200.
  for (const Case& c : std::vector<Case>{
           {{120, 150, 180}, {120, 150, 180}},  // apart already
           {{150, 150, 150}, {150, 160, 170}},  // one place: downwards in the order given
           {{155, 150}, {160, 150}},            // the upper one stays
           {{195, 200, 198}, {180, 200, 190}},  // at the bottom: upwards from it
           {{90, 100}, {100, 110}},             // none above the top
           {{100, 100, 100, 100, 100, 100}, {100, 110, 120, 130, 140, 150}},
       }) {
    EXPECT_EQ(SpreadLabels(c.wanted, 10, 100, 200), c.at) << ::testing::PrintToString(c.wanted);
  }
}

TEST_F(OutlookPage, EachCurveEndsInItsLetterInEitherPalette) {
  const PersonOutlook p = OutlookOf("05051960xSample Name", 31);
  for (const CurvePalette palette : {CurvePalette::kStandard, CurvePalette::kColourBlind}) {
    g.graph.SetActivePage(0);
    DrawOutlookScreen(g.graph, p, nullptr, palette);
    const CurveColours& colours = CurveColoursOf(palette);
    for (int c = 0; c < kCycles; ++c) {
      const size_t i = static_cast<size_t>(c);
      EXPECT_EQ(g.graph.CurrentPalette()[static_cast<size_t>(colours.entries[i])], colours.values[i]);
      // The curve in its entry at its last day, its letter beside the end.
      const int end = OutlookY(p.outlook.days.back().rhythms.percent[i]);
      EXPECT_TRUE(ColourNear(colours.entries[i], kOutlookLastX, end, 2)) << c;
      int letter = 0;
      for (int y = end - 8; y <= end + 8; ++y) {
        for (int x = kCurveLetterX; x < kCurveLetterX + 9; ++x) letter += At(x, y) == colours.entries[i];
      }
      EXPECT_GT(letter, 6) << "the letter of cycle " << c;
    }
  }
}

// A long name takes the smaller font and leaves the range and the days
// beside it untouched; every count of days keeps the curves inside the plot
// panel's rim.
TEST_F(OutlookPage, LongNamesAndEveryLengthStayInTheirPlaces) {
  Draw(OutlookOf("05051960xA", 31));
  const std::vector<uint8_t> short_name(g.graph.PagePixels(1), g.graph.PagePixels(1) + kScreenWidth * kScreenHeight);
  Draw(OutlookOf("05051960xWWWWWWWWWWWWWWWWWWWWWWWWWW", 31));
  for (int y = kOutlookTitlePanel.top; y <= kOutlookTitlePanel.bottom; ++y) {
    for (int x = 380; x <= kOutlookTitlePanel.right; ++x) {
      ASSERT_EQ(At(x, y), short_name[static_cast<size_t>(y * kScreenWidth + x)]) << x << "," << y;
    }
  }
  for (int count = kOutlookPageDaysMin; count <= kOutlookPageDaysMax; ++count) {
    Draw(OutlookOf("05051960xSample Name", count));
    for (int x = kOutlookPlotPanel.left; x <= kOutlookPlotPanel.right + 2; x += 3) {
      ASSERT_EQ(At(x, kOutlookPlotPanel.top), 9) << count << " days, x " << x;
      ASSERT_EQ(At(x, kOutlookPlotPanel.bottom + 2), 9) << count << " days, x " << x;
    }
  }
}

}  // namespace
}  // namespace qv
