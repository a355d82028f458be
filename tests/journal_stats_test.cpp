// SPDX-License-Identifier: MIT
// The journal's statistics against figures computed apart from it (Python's
// statistics module for r, every permutation for the exact p of the small
// fixtures, a million numpy shuffles for the larger ones), and its
// generator against the published reference outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "journal/analysis.h"
#include "journal/stats.h"

namespace qv {
namespace {

TEST(JournalGenerator, GivesTheReferenceOutputs) {
  SplitMix64 split(0);
  EXPECT_EQ(split.Next(), 0xe220a8397b1dcdafull);
  EXPECT_EQ(split.Next(), 0x6e789e6aa1b965f4ull);
  EXPECT_EQ(split.Next(), 0x06c45d188009454full);
  Xoshiro256 plain({1, 2, 3, 4});
  EXPECT_EQ(plain.Next(), 11520u);
  EXPECT_EQ(plain.Next(), 0u);
  EXPECT_EQ(plain.Next(), 1509978240u);
  EXPECT_EQ(plain.Next(), 1215971899390074240ull);
  Xoshiro256 seeded(42);  // four words from splitmix64(42)
  EXPECT_EQ(seeded.Next(), 0x15780b2e0c2ec716ull);
  EXPECT_EQ(seeded.Next(), 0x6104d9866d113a7eull);
  EXPECT_EQ(seeded.Next(), 0xae17533239e499a1ull);
}

TEST(JournalGenerator, ShuffleGivesEveryOrderOfThreeAboutEquallyOften) {
  Xoshiro256 rng(7);
  std::vector<int> counts(6, 0);
  for (int k = 0; k < 60000; ++k) {
    std::vector<int> v = {0, 1, 2};
    Shuffle(v, rng);
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2}));
    int index = 0;  // the order's rank among the six
    std::vector<int> order = {0, 1, 2};
    do {
      if (order == v) break;
      ++index;
    } while (std::next_permutation(order.begin(), order.end()));
    ++counts[static_cast<size_t>(index)];
  }
  // 10,000 each expected; 5 standard deviations is about 460.
  for (int c : counts) EXPECT_NEAR(c, 10000, 460);
}

struct Fixture {
  const char* name;
  std::vector<int> x;  // the chart's percentages
  std::vector<int> y;  // the ratings
  double r;            // Python: statistics.correlation
  double p;            // exact (every permutation) or from a million numpy shuffles
  double p_error;      // how far the reference itself may be off
};

// Figures from tests/journal_stats_table.py (the standard library and
// numpy): r to twelve places; p exact for up to eight days.
const Fixture kFixtures[] = {
    {"falling_line", {100, 50, 0, -50, -100, 17}, {1, 2, 3, 4, 5, 3}, -0.995217856715, 0.005555555556, 0},
    {"weak", {-63, 29, 100, -25, 50, -100, 12, 88}, {3, 3, 4, 2, 5, 1, 2, 3}, 0.689955702360, 0.058630952381, 0},
    {"ties", {0, 0, 50, 50, -50, -50, 100}, {2, 3, 3, 4, 2, 1, 5}, 0.922612906315, 0.007936507937, 0},
    {"two_days", {10, -10}, {1, 5}, -1.0, 1.0, 0},
    {"strong_eight", {100, 80, 60, 40, 20, 0, -20, -40}, {5, 5, 4, 4, 3, 2, 2, 1}, 0.979827252087, 0.000396825397, 0},
    {"forty_days",
     {0,   22,   43,  62,  78,  90,  97,  100, 97, 90, 78, 62, 43, 22, 0,  -22, -43, -62, -78, -90,
      -97, -100, -97, -90, -78, -62, -43, -22, 0,  22, 43, 62, 78, 90, 97, 100, 97,  90,  78,  62},
     {3, 5, 5, 3, 3, 3, 4, 3, 4, 1, 5, 3, 4, 3, 3, 3, 4, 2, 2, 3,
      1, 1, 3, 2, 1, 2, 2, 1, 1, 3, 4, 3, 2, 4, 4, 3, 4, 5, 3, 2},
     0.514419577686,
     0.000799,
     0.0001},
    {"thirty_six_loose",
     {0,   19,  37,  54,  69,  81,  91,  97,   100, 99,  95,  87,  76,  62,  46,  28, 10, -10,
      -28, -46, -62, -76, -87, -95, -99, -100, -97, -91, -81, -69, -54, -37, -19, 0,  19, 37},
     {5, 1, 4, 2, 3, 3, 1, 3, 2, 5, 4, 3, 3, 2, 2, 3, 4, 3, 4, 3, 3, 5, 3, 2, 2, 3, 5, 2, 2, 4, 2, 2, 4, 4, 3, 4},
     -0.042767322411,
     0.804215,
     0.002},
};

TEST(JournalStatistics, MatchTheIndependentTable) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.name);
    const std::optional<double> r = PearsonR(f.x, f.y);
    ASSERT_TRUE(r);
    EXPECT_NEAR(*r, f.r, 1e-9);
    const std::optional<double> p = PermutationP(f.x, f.y);
    ASSERT_TRUE(p);
    // 10,000 shuffles estimate p with a standard error of sqrt(p(1-p)/10000);
    // five of them, the +1 of the estimate and the reference's own error.
    const double allowed = 5 * std::sqrt(f.p * (1 - f.p) / kShuffles) + 1.0 / (kShuffles + 1) + f.p_error;
    EXPECT_NEAR(*p, f.p, allowed);
    EXPECT_GE(*p, 1.0 / (kShuffles + 1));
  }
}

TEST(JournalStatistics, TheFixedSeedGivesTheSameCountAsTheGeneratorWrittenAgainInPython) {
  // The same splitmix64, xoshiro256**, rejection and Fisher-Yates written
  // again in Python count the shuffles at least as far from 0.
  struct Count {
    const Fixture* fixture;
    int as_large;
  };
  for (const Count& c : {Count{&kFixtures[1], 556}, Count{&kFixtures[5], 10}, Count{&kFixtures[6], 8057}}) {
    SCOPED_TRACE(c.fixture->name);
    EXPECT_EQ(PermutationP(c.fixture->x, c.fixture->y), (c.as_large + 1) / double(kShuffles + 1));
  }
}

TEST(JournalStatistics, UndefinedWhereASeriesDoesNotVaryOrIsTooShort) {
  struct Case {
    const char* name;
    std::vector<int> x, y;
  };
  const Case cases[] = {
      {"ratings_all_equal", {100, -50, 20, 0}, {3, 3, 3, 3}},
      {"percentages_all_equal", {40, 40, 40}, {1, 4, 5}},
      {"one_day", {40}, {5}},
      {"no_days", {}, {}},
      {"unequal_lengths", {1, 2, 3}, {1, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(PearsonR(c.x, c.y)) << c.name;
    EXPECT_FALSE(PermutationP(c.x, c.y)) << c.name;
  }
}

// Rated days with these ratings (the same for body, mood and mind) and
// percentages (the same for all three cycles).
std::vector<RatedDay> Days(const std::vector<int>& ratings, const std::vector<int>& percents) {
  std::vector<RatedDay> days;
  for (size_t i = 0; i < ratings.size(); ++i) {
    RatedDay d;
    d.date = AddDays(MakeDate(2026, 1, 1), static_cast<int64_t>(i));
    d.ratings = {ratings[i], ratings[i], ratings[i]};
    d.percent = {percents[i], percents[i], percents[i]};
    days.push_back(d);
  }
  return days;
}

TEST(JournalReport, SaysTooEarlyBelowThirtyDaysAndGivesNoFigures) {
  std::vector<int> ratings, percents;
  for (int i = 0; i < 29; ++i) {
    ratings.push_back(1 + i % 5);
    percents.push_back(i % 5 * 20);
  }
  const JournalFindings early = Analyse(Days(ratings, percents));
  EXPECT_TRUE(early.too_early);
  for (const CycleFinding& c : early.cycles) EXPECT_FALSE(c.r);
  const std::string text = FormatJournalReport({"Sam", "1960-05-05"}, Days(ratings, percents), early);
  EXPECT_NE(text.find("29 days rated so far: too early to tell"), std::string::npos) << text;
  EXPECT_NE(text.find("(1 to go)"), std::string::npos) << text;
  EXPECT_EQ(text.find("r = "), std::string::npos) << text;

  ratings.push_back(3);
  percents.push_back(40);
  const JournalFindings enough = Analyse(Days(ratings, percents));
  EXPECT_FALSE(enough.too_early);
  for (const CycleFinding& c : enough.cycles) {
    ASSERT_TRUE(c.r);
    EXPECT_GT(*c.r, 0.99);
    EXPECT_EQ(c.days, 30);
  }
}

TEST(JournalReport, SentencesSayWhatTheFiguresShowAndDoNot) {
  struct Case {
    const char* name;
    std::vector<int> ratings, percents;
    const char* says;
  };
  std::vector<int> up, down, flat, percents, noise;
  for (int i = 0; i < 40; ++i) {
    percents.push_back((i * 37) % 201 - 100);
    up.push_back(1 + (percents.back() + 100) / 41);  // follows the cycle
    down.push_back(6 - up.back());                   // against it
    flat.push_back(4);
    noise.push_back(1 + (i * 7 + i / 3) % 5);
  }
  const Case cases[] = {
      {"follows", up, percents, "rose and fell with the physical cycle more closely than chance alone usually gives"},
      {"against", down, percents, "ran against the physical cycle"},
      {"all_the_same", flat, percents, "are all the same, so they cannot follow the physical cycle"},
      {"chance", noise, percents, "show no sign of following the physical cycle"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> summary = JournalSummary(Analyse(Days(c.ratings, c.percents)));
    ASSERT_EQ(summary.size(), 4u) << c.name;
    EXPECT_NE(summary[0].find(c.says), std::string::npos) << c.name << ": " << summary[0];
    EXPECT_NE(summary[3].find("a small r or a large p is no sign of a fit"), std::string::npos);
    EXPECT_NE(summary[3].find("Three cycles are compared"), std::string::npos);
  }
}

TEST(JournalReport, JsonAndCsvHoldTheFiguresAndTheRows) {
  std::vector<int> ratings, percents;
  for (int i = 0; i < 31; ++i) {
    ratings.push_back(1 + i % 5);
    percents.push_back(i % 5 * 20 - 40);
  }
  std::vector<RatedDay> days = Days(ratings, percents);
  days[0].ratings = {5, 1, 1};  // so that body differs from the other two
  days[0].written = "2026-01-01T20:00:00Z";
  const JournalFindings f = Analyse(days);
  const std::string json = FormatJournalJson({"Anna \"A\", Example", "1971-03-14"}, f);
  EXPECT_NE(json.find("\"name\": \"Anna \\\"A\\\", Example\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"name\": \"physical\",\n      \"rating\": \"body\",\n      \"days\": 31,\n      \"r\": "),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"too_early\": false"), std::string::npos);
  const std::string csv = FormatJournalCsv({"Anna \"A\", Example", "1971-03-14"}, days);
  EXPECT_EQ(csv.substr(0, csv.find('\n') + 1),
            "name,birth,date,body,mood,mind,written,physical,emotional,intellectual\r\n");
  EXPECT_NE(csv.find("\"Anna \"\"A\"\", Example\",1971-03-14,2026-01-01,5,1,1,2026-01-01T20:00:00Z,-40,-40,-40\r\n"),
            std::string::npos)
      << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 32);
}

TEST(JournalReport, UsesTheChartsOwnPercentages) {
  // Sample Name, born 5 May 1960, on 10 June 1993: -50, -100 and 63.
  BirthRecord person;
  person.month = 5;
  person.day = 5;
  person.year = 1960;
  EXPECT_EQ(PercentsOn(person, MakeDate(1993, 6, 10)), (std::array<int, 3>{-50, -100, 63}));
  EXPECT_FALSE(PercentsOn(person, MakeDate(1960, 5, 4)));
  EXPECT_EQ(BirthText(person), "1960-05-05");
}

}  // namespace
}  // namespace qv
