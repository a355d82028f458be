// SPDX-License-Identifier: MIT
// The arithmetic of the chart's text screen: bar lengths in half rows, where
// the labels and the reading go, centring.
#include <gtest/gtest.h>

#include "chart/core/text_layout.h"

namespace qv {
namespace {

TEST(TextLayout, BarsAreTenPercentAHalfRowAndLabelsSitOnThem) {
  struct Case {
    int percent;
    int halves;
    int label_row;  // with the zero row at 8
  };
  const Case cases[] = {
      {100, 10, 5}, {88, 9, 6}, {63, 6, 6}, {55, 6, 6},   {50, 5, 7},  {45, 5, 7},   {25, 3, 7},
      {13, 1, 6},   {4, 1, 6},  {0, 0, 8},  {-13, 1, 10}, {-50, 5, 9}, {-63, 6, 10}, {-100, 10, 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextBarHalves(c.percent), c.halves) << c.percent;
    EXPECT_EQ(TextBarLabelRow(c.percent, 8), c.label_row) << c.percent;
  }
}

TEST(TextLayout, TheReadingIsCentredInItsRows) {
  Reading six{{"1", "2", "3", "4", "5", "6"}};
  Reading five{{"1", "2", "3", "4", "5", " "}};
  Reading four{{"1", "2", "3", "4", " ", " "}};
  EXPECT_EQ(TextReadingFirstRow(six, 17, 6), 17);
  EXPECT_EQ(TextReadingFirstRow(five, 17, 6), 17);
  EXPECT_EQ(TextReadingFirstRow(four, 17, 6), 18);
}

TEST(TextLayout, CentringAndTrimming) {
  EXPECT_EQ(CentredColumn(1, 80, 14), 34);
  EXPECT_EQ(CentredColumn(47, 77, 8), 58);
  EXPECT_EQ(CentredColumn(1, 10, 10), 1);
  EXPECT_EQ(TrimRight("going all out.     "), "going all out.");
  EXPECT_EQ(TrimRight("   "), "");
  EXPECT_EQ(TrimRight(""), "");
}

}  // namespace
}  // namespace qv
