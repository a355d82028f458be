// SPDX-License-Identifier: MIT
#include "chart/core/rhythm.h"

#include <gtest/gtest.h>

#include <ostream>

#include <set>

namespace qv {
namespace {

// Marks table cells past a cycle's length; the test checks that those positions are not inside the
// cycle.
constexpr int kNone = 999;  // the cycle is shorter

// Percentage by cycle position: physical, emotional, intellectual.
constexpr int kTable[33][4] = {
    {0, 0, 0, 0},
    {1, 20, 14, 13},
    {2, 40, 29, 25},
    {3, 60, 43, 38},
    {4, 80, 57, 50},
    {5, 100, 71, 63},
    {6, 100, 86, 75},
    {7, 80, 100, 88},
    {8, 60, 86, 100},
    {9, 40, 71, 88},
    {10, 20, 57, 75},
    {11, 0, 43, 63},
    {12, -17, 29, 50},
    {13, -33, 14, 38},
    {14, -50, 0, 25},
    {15, -67, -14, 13},
    {16, -83, -29, 0},
    {17, -100, -43, -13},
    {18, -83, -57, -25},
    {19, -67, -71, -38},
    {20, -50, -86, -50},
    {21, -33, -100, -63},
    {22, -17, -86, -75},
    {23, kNone, -71, -88},
    {24, kNone, -57, -100},
    {25, kNone, -43, -100},
    {26, kNone, -29, -88},
    {27, kNone, -14, -75},
    {28, kNone, kNone, -63},
    {29, kNone, kNone, -50},
    {30, kNone, kNone, -38},
    {31, kNone, kNone, -25},
    {32, kNone, kNone, -13},
};

// Column c + 1 of each row belongs to cycle c; the kNone cells pin the lengths at 23, 28 and 33
// positions, and every other cell is what RhythmPercent must give, for example physical position
// 12 gives -17.
TEST(Rhythm, EveryPositionOfEveryCycle) {
  for (int c = 0; c < kCycles; ++c) {
    const CycleShape& shape = kCycleShapes[c];
    for (const auto& row : kTable) {
      const int position = row[0];
      const int expected = row[c + 1];
      if (expected == kNone) {
        EXPECT_GE(position, shape.length);
        continue;
      }
      ASSERT_LT(position, shape.length);
      EXPECT_EQ(RhythmPercent(shape, position), expected) << shape.name << " " << position;
    }
  }
}

// The three letters are checked at 1, 0 and -1 only.
TEST(Rhythm, States) {
  EXPECT_EQ(RhythmState(1), 'P');
  EXPECT_EQ(RhythmState(0), 'C');
  EXPECT_EQ(RhythmState(-1), 'M');
}

struct DaysCase {
  int32_t days;
  std::array<int, 3> position;
  std::array<int, 3> percent;
  const char* code;
};

void PrintTo(const DaysCase& c, std::ostream* os) { *os << c.days << " days"; }

class RhythmDays : public ::testing::TestWithParam<DaysCase> {};

TEST_P(RhythmDays, PositionsPercentagesAndCode) {
  const DaysCase& c = GetParam();
  // The expected positions are the day count modulo each length: 12089 gives 14, 21 and 11, whose
  // percentages -50, -100 and 63 give the letters M, M and P.
  const Rhythms r = ComputeRhythms(c.days);
  for (int i = 0; i < kCycles; ++i) {
    EXPECT_EQ(r.position[i], c.position[i]) << i;
    EXPECT_EQ(r.percent[i], c.percent[i]) << i;
  }
  EXPECT_EQ(r.code, c.code);
}

// 21252 days is 23 × 28 × 33, so all three positions are back at 0 as on day 0; 24 days puts the
// physical cycle at 1 while the other two are at 24.
INSTANTIATE_TEST_SUITE_P(Days, RhythmDays,
                         ::testing::Values(DaysCase{0, {0, 0, 0}, {0, 0, 0}, "CCC"},
                                           DaysCase{21252, {0, 0, 0}, {0, 0, 0}, "CCC"},
                                           DaysCase{1, {1, 1, 1}, {20, 14, 13}, "PPP"},
                                           DaysCase{11, {11, 11, 11}, {0, 43, 63}, "CPP"},
                                           DaysCase{17, {17, 17, 17}, {-100, -43, -13}, "MMM"},
                                           DaysCase{24, {1, 24, 24}, {20, -57, -100}, "PMM"},
                                           DaysCase{25, {2, 25, 25}, {40, -43, -100}, "PMM"},
                                           DaysCase{12089, {14, 21, 11}, {-50, -100, 63}, "MMP"},
                                           DaysCase{12345, {17, 25, 3}, {-100, -43, 38}, "MMP"},
                                           DaysCase{70000, {11, 0, 7}, {0, 0, 88}, "CCP"}));

TEST(Rhythm, AllTwentySevenCodesOccurInOnePeriod) {
  std::set<std::string> codes;
  // One period of 21252 days runs through every triple of positions, and within it each of the 27
  // codes occurs.
  for (int32_t d = 0; d < 23 * 28 * 33; ++d) codes.insert(ComputeRhythms(d).code);
  EXPECT_EQ(codes.size(), 27u);
}

}  // namespace
}  // namespace qv
