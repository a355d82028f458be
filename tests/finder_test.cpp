// SPDX-License-Identifier: MIT
// The days found for a group, checked against the chart itself: for every
// day of the range each person's own chart of that day (record and date,
// nothing of the outlook) says whether anyone is critical and what the
// percentages are.
#include "chart/core/finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "chart/core/compute.h"
#include "chart/core/outlook_report.h"
#include "tests/chart_support.h"

namespace qv {
namespace {

using test::Chart;

// The people of a group over a range, as the program computes them.
struct Group {
  // The first record is the person the outlooks are computed for and the rest are the others;
  // ByCharts reads the records in the same order, so its codes line up with the 1-based person
  // numbers used in the reports.
  std::vector<std::string> records;
  Date start;
  int days = 0;
  Outlooks outlooks;
  // Every record is charted at `start` and the outlooks cover `days` days from there; a record
  // given twice stays twice, as in the "one given twice" case.
  Group(std::vector<std::string> r, const Date& s, int n) : records(std::move(r)), start(s), days(n) {
    std::vector<ChartData> others;
    for (size_t i = 1; i < records.size(); ++i) others.push_back(Chart(records[i], start));
    outlooks = OutlooksOf(Chart(records[0], start), others, days);
  }
  // FindDays, the reports and the calendar entries all take this list of people.
  People people() const { return outlooks.All(); }
};

// What each day is by the charts of that day.
struct DayByCharts {
  // The day's date, whether any person's code holds a 'C', the mean of every person's three
  // percentages, and each person's code in record order.
  Date date;
  bool anyone_critical = false;
  double mean = 0;
  std::vector<std::string> codes;
};
// Recharts each day of the range separately with Chart(record, date) and never reads the outlooks,
// so it is the reference the finder is checked against.
std::vector<DayByCharts> ByCharts(const Group& g) {
  std::vector<DayByCharts> out;
  for (int i = 0; i < g.days; ++i) {
    DayByCharts d;
    d.date = AddDays(g.start, i);
    int sum = 0;
    for (const std::string& record : g.records) {
      const ChartData c = Chart(record, d.date);
      d.codes.push_back(c.rhythms.code);
      // A person counts as critical when any letter of the code is 'C': "CMP" is critical, "MMP"
      // is not.
      d.anyone_critical = d.anyone_critical || c.rhythms.code.find('C') != std::string::npos;
      for (int16_t p : c.rhythms.percent) sum += p;
    }
    // The sum of all percentages divided by three per person: two people whose six percentages add
    // up to 65 give 65 / 6, about 10.83.
    d.mean = static_cast<double>(sum) / (3.0 * static_cast<double>(g.records.size()));
    out.push_back(d);
  }
  return out;
}

// kFamily[4] is the one the leap-day case calls born on 29 February; the year case uses all eight.
const std::vector<std::string> kFamily = {"05051960xSample Name", "03141971xAnna Example", "11231985xBob Example",
                                          "07041999xCleo",        "02291988xDan",          "12311950xEve Grand",
                                          "01012001xFinn",        "09091975xGus"};

struct GroupCase {
  const char* what;
  std::vector<std::string> records;
  Date start;
  int days;
};
// The cases cover one person, a person listed twice, a one-day range, a range across a leap day, a
// 366-day range, and a range of 61 days from 1 November 9999, which ends on 31 December 9999 (30
// days of November plus 31 of December).
std::vector<GroupCase> GroupCases() {
  return {
      {"one", {kFamily[0]}, MakeDate(1993, 6, 10), 62},
      {"two", {kFamily[0], kFamily[1]}, MakeDate(1993, 6, 10), 120},
      {"three across a leap day, one born on 29 February",
       {kFamily[4], kFamily[2], kFamily[0]},
       MakeDate(2024, 1, 20),
       90},
      {"eight for a year", kFamily, MakeDate(2026, 12, 13), 366},
      {"one given twice", {kFamily[1], kFamily[1]}, MakeDate(2000, 2, 1), 40},
      {"a single day", {kFamily[0], kFamily[1], kFamily[2]}, MakeDate(1993, 6, 15), 1},
      {"the last days", {kFamily[0], kFamily[5]}, MakeDate(9999, 11, 1), 61},
  };
}

TEST(Finder, ClearAndCriticalDaysAreThoseOfTheCharts) {
  for (const GroupCase& c : GroupCases()) {
    const Group g(c.records, c.start, c.days);
    const std::vector<DayByCharts> want = ByCharts(g);
    // With kClear and kCritical the finder splits the range: each day lands in exactly one of the
    // two lists, in date order.
    const Found clear = FindDays(g.people(), FindKind::kClear);
    const Found critical = FindDays(g.people(), FindKind::kCritical);
    std::vector<Date> want_clear, want_critical;
    // A day with anyone critical is expected among the critical days, and any other day among the
    // clear days.
    for (const DayByCharts& d : want) (d.anyone_critical ? want_critical : want_clear).push_back(d.date);
    std::vector<Date> got_clear, got_critical;
    for (const FoundDay& f : clear.days) got_clear.push_back(f.date);
    for (const FoundDay& f : critical.days) got_critical.push_back(f.date);
    EXPECT_EQ(got_clear, want_clear) << c.what;
    EXPECT_EQ(got_critical, want_critical) << c.what;
    EXPECT_EQ(clear.clear_days, static_cast<int>(want_clear.size())) << c.what;
    // clear_days is the number of clear days in the range whichever kind was searched for.
    EXPECT_EQ(critical.clear_days, clear.clear_days) << c.what;
  }
}

// The best days: the clear days by the mean of everyone's percentages as
// the charts show them, best first, the earlier day first on the same mean;
// `top` of them, or all clear days when there are fewer.
TEST(Finder, BestDaysAreTheClearDaysOfTheHighestMean) {
  // Counted over all cases, so that the earlier-day-first rule is really exercised; the check at
  // the end needs more than 10.
  int ties = 0;
  for (const GroupCase& c : GroupCases()) {
    const Group g(c.records, c.start, c.days);
    std::vector<DayByCharts> want = ByCharts(g);
    // Critical days are never best days; stable_sort keeps the date order among equal means, which
    // is the expected tie order.
    std::erase_if(want, [](const DayByCharts& d) { return d.anyone_critical; });
    std::stable_sort(want.begin(), want.end(),
                     [](const DayByCharts& a, const DayByCharts& b) { return a.mean > b.mean; });
    for (size_t i = 1; i < want.size(); ++i) ties += want[i].mean == want[i - 1].mean ? 1 : 0;
    for (int top : {1, kFindTopDefault, 17, kFindTopMax}) {
      const Found best = FindDays(g.people(), FindKind::kBest, top);
      // The finder returns `top` days, or every clear day when there are fewer; a case with no
      // clear day gives an empty list.
      ASSERT_EQ(best.days.size(), std::min(want.size(), static_cast<size_t>(top))) << c.what << ", top " << top;
      for (size_t i = 0; i < best.days.size(); ++i) {
        const FoundDay& f = best.days[i];
        EXPECT_EQ(f.date, want[i].date) << c.what << ", top " << top << ", place " << i;
        // std::lround rounds halves away from zero, the same rule MeanTenths is held to in
        // MeansInTenthsRoundHalvesAwayFromZero.
        EXPECT_EQ(f.MeanTenths(), std::lround(want[i].mean * 10)) << c.what << ", place " << i;
        // Within one group every day has the same count of values, so equal sums mean equal means
        // and the earlier date must come first.
        if (i > 0 && best.days[i - 1].sum == f.sum) {
          EXPECT_LT(DayNumber(best.days[i - 1].date.year, best.days[i - 1].date.month, best.days[i - 1].date.day),
                    DayNumber(f.date.year, f.date.month, f.date.day))
              << "the earlier day first on the same mean";
        }
      }
    }
  }
  EXPECT_GT(ties, 10) << "the cases hold days of the same mean";
}

// Each case holds tenths = sum * 10 / values rounded half away from zero: 2/3 gives 6.67 → 7, 1/4
// gives 2.5 → 3, -1/4 gives -2.5 → -3, 125/6 gives 208.33 → 208, and -125/24 gives -52.08 → -52.
TEST(Finder, MeansInTenthsRoundHalvesAwayFromZero) {
  struct Case {
    int sum, values, tenths;
    const char* text;
  };
  for (const Case c : {Case{0, 3, 0, "0.0"}, Case{300, 3, 1000, "100.0"}, Case{-300, 3, -1000, "-100.0"},
                       Case{1, 3, 3, "0.3"}, Case{2, 3, 7, "0.7"}, Case{-2, 3, -7, "-0.7"}, Case{1, 4, 3, "0.3"},
                       Case{-1, 4, -3, "-0.3"}, Case{3, 4, 8, "0.8"}, Case{125, 6, 208, "20.8"},
                       Case{-125, 24, -52, "-5.2"}, Case{1, 24, 0, "0.0"}, Case{2400, 24, 1000, "100.0"}}) {
    FoundDay d;
    d.sum = c.sum;
    d.values = c.values;
    EXPECT_EQ(d.MeanTenths(), c.tenths) << c.sum << "/" << c.values;
    EXPECT_EQ(MeanText(d.MeanTenths()), c.text) << c.sum << "/" << c.values;
  }
}

TEST(Finder, KindsByName) {
  for (FindKind k : {FindKind::kClear, FindKind::kBest, FindKind::kCritical}) {
    EXPECT_EQ(FindKindNamed(FindKindName(k)), k);
  }
  // Names must match exactly: an empty name, another case, an unknown word or a trailing space all
  // give no kind.
  for (const char* wrong : {"", "Best", "worst", "clear "}) EXPECT_FALSE(FindKindNamed(wrong)) << wrong;
}

// The report names the range in words: the only ISO dates in it are the
// days found, one line each with every person's state code of that day.
TEST(FoundReport, OneLineADayFoundAndNoOtherDates) {
  // 61 days from 13 December 2026 are 19 in December, 31 in January and 11 in February, ending on
  // 11 February 2027 as the heading below says.
  const Group g(kFamily, MakeDate(2026, 12, 13), 61);
  const std::vector<DayByCharts> want = ByCharts(g);
  for (FindKind kind : {FindKind::kClear, FindKind::kBest, FindKind::kCritical}) {
    const Found found = FindDays(g.people(), kind, 7);
    ASSERT_FALSE(found.days.empty());
    const std::string text = FormatFoundReport(g.people(), found);
    // The range heading is written in words, so every match of this pattern must be a date that
    // was found.
    const std::regex iso(R"(\d{4}-\d\d-\d\d)");
    std::vector<std::string> dates;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), iso); it != std::sregex_iterator(); ++it) {
      dates.push_back(it->str());
    }
    std::vector<std::string> found_dates;
    for (const FoundDay& f : found.days) found_dates.push_back(IsoDate(f.date));
    EXPECT_EQ(dates, found_dates) << FindKindName(kind);
    for (const FoundDay& f : found.days) {
      // f.index is the day's offset from the start of the range, which is also its place in
      // ByCharts.
      const DayByCharts& d = want[f.index];
      // A day's line: the ISO date, two spaces, the first three letters of the weekday, then every
      // person's code, each after two spaces.
      std::string line = IsoDate(d.date) + "  " + std::string(WeekdayName(d.date.weekday).substr(0, 3));
      for (const std::string& code : d.codes) line += "  " + code;
      EXPECT_NE(text.find("\n" + line), std::string::npos) << FindKindName(kind) << ": " << line << "\n" << text;
    }
    EXPECT_NE(text.find("From Sunday, December 13,  2026 to Thursday, February 11,  2027:\n"), std::string::npos)
        << text;
    for (const char* name : {"Sample Name", "Gus"}) EXPECT_NE(text.find(name), std::string::npos);
  }
  // Who is critical, by number and cycle letters: 14 December 2026 has
  // Bob's physical, Dan's physical and emotional and Finn's emotional ones.
  const std::string critical = FormatFoundReport(g.people(), FindDays(g.people(), FindKind::kCritical));
  EXPECT_NE(critical.find("\n2026-12-14  Mon  MMP  PPP  CMP  MPM  CCP  PMM  PCP  PMP  3 P, 5 PE, 7 E\n"),
            std::string::npos)
      << critical;
  // Nothing found.
  const Group one({kFamily[0]}, MakeDate(1993, 6, 15), 1);
  const std::string none = FormatFoundReport(one.people(), FindDays(one.people(), FindKind::kClear));
  EXPECT_NE(none.find("0 of 1 day"), std::string::npos) << none;
  EXPECT_NE(none.find("No such day."), std::string::npos) << none;
}

TEST(FoundReport, JsonAddsTheDaysFound) {
  // For these three people, 14 of the 31 days are clear, whichever kind is searched.
  const Group g({kFamily[0], kFamily[1], kFamily[2]}, MakeDate(1993, 6, 10), 31);
  const std::vector<DayByCharts> want = ByCharts(g);
  for (FindKind kind : {FindKind::kClear, FindKind::kBest, FindKind::kCritical}) {
    const Found found = FindDays(g.people(), kind, 3);
    const auto j = nlohmann::json::parse(FormatOutlookJson(g.people(), &found));
    EXPECT_EQ(j["find"]["what"], FindKindName(kind));
    EXPECT_EQ(j["find"]["clear_days"], 14);
    // "top" is written only for best days; each found day carries "mean" only for best days and
    // "critical" only for critical days.
    EXPECT_EQ(j["find"].contains("top"), kind == FindKind::kBest);
    ASSERT_EQ(j["found"].size(), found.days.size());
    for (size_t i = 0; i < found.days.size(); ++i) {
      const auto& f = j["found"][i];
      const DayByCharts& d = want[found.days[i].index];
      EXPECT_EQ(f["date"], IsoDate(d.date));
      EXPECT_EQ(f["weekday"], WeekdayName(d.date.weekday));
      EXPECT_EQ(f["codes"], nlohmann::json(d.codes));
      EXPECT_EQ(f.contains("mean"), kind == FindKind::kBest);
      if (kind == FindKind::kBest) {
        // The JSON mean is checked within 0.05, since the finder keeps means in tenths.
        EXPECT_NEAR(f["mean"].get<double>(), d.mean, 0.05);
      }
      EXPECT_EQ(f.contains("critical"), kind == FindKind::kCritical);
      if (kind == FindKind::kCritical) {
        size_t critical_people = 0;
        for (const std::string& code : d.codes) critical_people += code.find('C') != std::string::npos;
        ASSERT_EQ(f["critical"].size(), critical_people);
        for (const auto& who : f["critical"]) {
          // "person" is 1-based, so person 1 is codes[0].
          const int person = who["person"].get<int>();
          ASSERT_GE(person, 1);
          const std::string& code = d.codes[static_cast<size_t>(person - 1)];
          // Each critical person lists as many cycles as the code has 'C' letters.
          EXPECT_EQ(who["cycles"].size(), static_cast<size_t>(std::count(code.begin(), code.end(), 'C')));
        }
      }
    }
  }
  // The best days of 10 June to 10 July 1993 for these three (means 10.8,
  // 10.6 and 10.4 percent).
  const Found best = FindDays(g.people(), FindKind::kBest, 3);
  const auto j = nlohmann::json::parse(FormatOutlookJson(g.people(), &best));
  EXPECT_EQ(j["found"][0]["date"], "1993-07-08");
  EXPECT_EQ(j["found"][0]["mean"], 10.8);
  EXPECT_EQ(j["found"][2]["date"], "1993-06-10");
}

// A calendar event a day found; its UID says the kind, the day and the group
// (in any order, each person once), so a later search updates it.
TEST(FoundReport, CalendarEntriesOfTheDaysFound) {
  // cba holds the same three people in reverse order with kFamily[2] twice and starts ten days
  // later, so its days from 20 June to 10 July overlap abc's; ab is a different group.
  const Group abc({kFamily[0], kFamily[1], kFamily[2]}, MakeDate(1993, 6, 10), 31);
  const Group cba({kFamily[2], kFamily[1], kFamily[0], kFamily[2]}, MakeDate(1993, 6, 20), 31);
  const Group ab({kFamily[0], kFamily[1]}, MakeDate(1993, 6, 10), 31);
  auto entries = [](const Group& g, FindKind kind) {
    // With a top of 31, the best days are every clear day of the 31-day range.
    return FoundDayEntries(g.people(), FindDays(g.people(), kind, 31));
  };
  for (FindKind kind : {FindKind::kClear, FindKind::kBest, FindKind::kCritical}) {
    const std::vector<CalendarEntry> e = entries(abc, kind);
    ASSERT_FALSE(e.empty());
    std::set<std::string> uids;
    for (const CalendarEntry& x : e) uids.insert(x.uid);
    // No two entries of one search share a UID.
    EXPECT_EQ(uids.size(), e.size()) << FindKindName(kind);
    for (const CalendarEntry& later : entries(cba, kind)) {
      for (const CalendarEntry& x : e) {
        if (x.date == later.date) {
          EXPECT_EQ(x.uid, later.uid) << "the same group and day, another range and order";
        }
      }
    }
    for (const CalendarEntry& other : entries(ab, kind)) EXPECT_EQ(uids.count(other.uid), 0u) << "another group";
  }
  std::set<std::string> across_kinds;
  size_t count = 0;
  for (FindKind kind : {FindKind::kClear, FindKind::kBest, FindKind::kCritical}) {
    for (const CalendarEntry& x : entries(abc, kind)) {
      across_kinds.insert(x.uid);
      ++count;
    }
  }
  // The same date found as a clear day and as a best day gives two different UIDs.
  EXPECT_EQ(across_kinds.size(), count) << "a best day and a clear day are two events";

  const std::vector<CalendarEntry> critical = entries(abc, FindKind::kCritical);
  EXPECT_EQ(critical[0].date, MakeDate(1993, 6, 12));
  EXPECT_EQ(critical[0].summary, "Critical day: Bob Example (emotional)");
  // With no top given, the finder's default count is used.
  const std::vector<CalendarEntry> best = FoundDayEntries(abc.people(), FindDays(abc.people(), FindKind::kBest));
  EXPECT_EQ(best[0].summary, "Best day for Sample Name, Anna Example and Bob Example (mean 10.8%)");
  EXPECT_NE(best[0].description.find("Bob Example PPP"), std::string::npos) << best[0].description;
}

}  // namespace
}  // namespace qv
