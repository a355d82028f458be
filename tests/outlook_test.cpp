// SPDX-License-Identifier: MIT
#include "chart/core/outlook.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

#include "chart/core/calendar.h"
#include "chart/core/compute.h"
#include "chart/core/outlook_report.h"
#include "chart/core/rhythm.h"
#include "tests/chart_support.h"

namespace qv {
namespace {

// For "05051960xSample Name", this start is days alive 12089, as the JSON test checks.
const Date kJune10 = MakeDate(1993, 6, 10);

using test::Chart;
using test::OutlookOf;

// Every day of an outlook is the chart that day would show: the same days
// alive (counted by the calendar from the birth date) and the same rhythm
// values. Across leap days, a birth on 29 February and a birth in the
// start's own year.
TEST(Outlook, EachDayIsThatDaysChart) {
  struct Case {
    const char* record;
    Date start;
    int days;
  };
  // The cases are a 400-day span, a 29 February birth across 2000, a birth in the start's own
  // year, and a span crossing the end of February in 1900, which has no 29 February.
  for (const Case& c :
       {Case{"05051960xSample Name", kJune10, 400}, Case{"02291964xLeap", MakeDate(1999, 12, 1), 800},
        Case{"01011993xNew", MakeDate(1993, 1, 2), 366}, Case{"12311899xOld", MakeDate(1900, 2, 20), 20}}) {
    const Outlook o = ComputeOutlook(Chart(c.record, c.start), c.days);
    ASSERT_EQ(o.days.size(), static_cast<size_t>(c.days));
    for (int i = 0; i < c.days; ++i) {
      const OutlookDay& day = o.days[static_cast<size_t>(i)];
      const Date date = AddDays(c.start, i);
      ASSERT_EQ(day.date, date) << c.record << " day " << i;
      const ChartData that_day = Chart(c.record, date);
      ASSERT_EQ(day.days_alive, that_day.day.days_alive)
          << c.record << " " << date.year << "-" << date.month << "-" << date.day;
      ASSERT_EQ(day.rhythms.percent, that_day.rhythms.percent);
      ASSERT_EQ(day.rhythms.code, that_day.rhythms.code);
      // The expected critical count is recounted from the 'C' letters in that day's three-letter
      // code.
      int critical = 0;
      for (char s : that_day.rhythms.code) critical += s == 'C' ? 1 : 0;
      ASSERT_EQ(day.critical, critical);
    }
  }
}

TEST(Outlook, CriticalDaysCountedByKind) {
  // Sample Name from 10 June 1993: eleven weeks hold singles and doubles;
  // days alive 21,252 is the day all three start together again.
  const Outlook o = ComputeOutlook(kJune10, 12089, 3660);
  // There are four slots because a day's critical count runs from 0 to 3, one per code letter.
  int kinds[4] = {};
  for (const OutlookDay& d : o.days) ++kinds[d.critical];
  EXPECT_EQ(o.singles, kinds[1]);
  EXPECT_EQ(o.doubles, kinds[2]);
  EXPECT_EQ(o.triples, kinds[3]);
  EXPECT_EQ(o.singles, 685);
  EXPECT_EQ(o.doubles, 58);
  EXPECT_EQ(o.triples, 0);
  // A one-day outlook at 21,252 days alive gives the single triple of that day.
  const Outlook met = ComputeOutlook(kJune10, 21252, 1);
  EXPECT_EQ(met.triples, 1);
  EXPECT_EQ(met.days[0].rhythms.code, "CCC");
}

// The triple critical days of a 21,252-day round lie at these ages (a day
// where each cycle stands at its start or its zero crossing).
TEST(Outlook, NextTripleCriticalDay) {
  struct Case {
    int32_t days_alive;
    int32_t ahead;
  };
  // Each expected triple lies at days_alive + ahead. For example, 7211 + 643 = 7854, and 20609 +
  // 643 = 21252, which starts a new round. The last case lands on 21252·3 + 20608, the same place
  // in its round as the 20608 that comes before 21252.
  for (const Case& c : {Case{12089, 5747}, Case{0, 0}, Case{1, 7209}, Case{7210, 0}, Case{7211, 643}, Case{20609, 643},
                        Case{21252 + 7854, 0}, Case{21252 * 3 + 18481, 2127}}) {
    const std::optional<OutlookDay> next = NextTripleCritical(kJune10, c.days_alive);
    ASSERT_TRUE(next) << c.days_alive;
    EXPECT_EQ(next->days_alive - c.days_alive, c.ahead) << c.days_alive;
    EXPECT_EQ(next->rhythms.code, "CCC");
    // NextTripleCritical treats start as the day with the given days alive, so the date moves
    // forward by the same offset.
    EXPECT_EQ(next->date, AddDays(kJune10, c.ahead));
  }
  // Sample Name's: Thursday 5 March 2009.
  const Outlook o = ComputeOutlook(kJune10, 12089, 31);
  ASSERT_TRUE(o.next_triple);
  EXPECT_EQ(o.next_triple->date, MakeDate(2009, 3, 5));
}

TEST(Outlook, TheLastDayIsThirtyFirstDecember9999) {
  EXPECT_EQ(kLastOutlookDate, MakeDate(9999, 12, 31));
  EXPECT_TRUE(OutlookFits(MakeDate(9999, 12, 31), 1));
  EXPECT_FALSE(OutlookFits(MakeDate(9999, 12, 31), 2));
  // OutlookFits holds while start + days − 1 is not later than kLastOutlookDate. From 24 December
  // 9989, 3660 days end on 31 December 9999 (10 years with two leap days make 3652 days, plus 7);
  // one day later overruns by one.
  EXPECT_TRUE(OutlookFits(MakeDate(9989, 12, 24), 3660));
  EXPECT_FALSE(OutlookFits(MakeDate(9989, 12, 25), 3660));
  // No triple critical day is looked for after it.
  EXPECT_FALSE(NextTripleCritical(MakeDate(9999, 12, 1), 1));
  EXPECT_TRUE(NextTripleCritical(MakeDate(9999, 12, 1), 21252 - 30));
}

TEST(Outlook, InStepByCircularDistance) {
  // Only positions are set; ComputeInStep reads nothing else.
  auto at = [](int p, int e, int i) {
    Rhythms r;
    r.position = {p, e, i};
    return r;
  };
  struct Case {
    Rhythms a, b;
    std::array<int, 3> percent;
    int mean;
  };
  // Emotional positions 0 and 14 are exactly opposite and give 0%. The mean looks truncated: 83,
  // 86 and 88 average 85.67, and the expected mean is 85.
  const Case cases[] = {
      {at(5, 7, 8), at(5, 7, 8), {100, 100, 100}, 100},
      // Half a cycle apart: the emotional cycle exactly opposite.
      {at(0, 0, 0), at(11, 14, 16), {4, 0, 3}, 2},
      {at(0, 0, 0), at(12, 14, 17), {4, 0, 3}, 2},
      // Around the end of the cycle: 1 and 22 are two days apart.
      {at(1, 1, 1), at(22, 27, 32), {83, 86, 88}, 85},
      {at(14, 21, 11), at(3, 11, 27), {4, 29, 3}, 12},
  };
  for (const Case& c : cases) {
    const InStep s = ComputeInStep(c.a, c.b);
    EXPECT_EQ(s.percent, c.percent);
    EXPECT_EQ(s.mean, c.mean);
    // Swapping the two people must not change the percentages.
    const InStep back = ComputeInStep(c.b, c.a);
    EXPECT_EQ(back.percent, c.percent) << "the same both ways";
  }
}

TEST(OutlookReport, TableRowsAndMarks) {
  const PersonOutlook p = OutlookOf("05051960xSample Name", kJune10, 31);
  const std::vector<OutlookRow> rows = OutlookTable(p);
  // One header row plus one row for each of the 31 days.
  ASSERT_EQ(rows.size(), 32u);
  EXPECT_EQ(rows[0].text, "Date        Day  Phys Emot Intl  Code Critical");
  EXPECT_EQ(rows[1].text, "1993-06-10  Thu   -50 -100   63  MMP");
  // Row 6 is 1993-06-15, a single intellectual critical day. Its mark is one star padded to three
  // columns, then the letter; trailing spaces are dropped from the row.
  EXPECT_EQ(rows[6].text, "1993-06-15  Tue   -67  -29    0  MMC  *   I");
  EXPECT_EQ(rows[6].critical, 1);
  EXPECT_EQ(rows[31].text, "1993-07-10  Sat   -33  -71  100  MMP");

  OutlookDay day = OutlookDayAt(kJune10, 21252);
  EXPECT_EQ(CriticalMark(day), "*** PEI");
  // 28·33·5 = 4620, a multiple of both 28 and 33.
  day = OutlookDayAt(kJune10, 28 * 33 * 5);  // emotional and intellectual at 0
  EXPECT_EQ(CriticalMark(day), "**  EI ");

  const PersonOutlook q = OutlookOf("03141971xAnna Example", kJune10, 31);
  for (const OutlookRow& row : OutlookTable(p, &q)) {
    EXPECT_LE(row.text.size(), 80u) << row.text;
  }
  const std::vector<OutlookRow> both = OutlookTable(p, &q);
  EXPECT_EQ(both[0].text, "                Sample Name                    Anna Example");
  // Row 12 is the eleventh day after the start. compare_critical counts the second person's
  // critical rhythms, two here.
  EXPECT_EQ(both[12].text, "1993-06-20  Sun    20   43  -63  PPM             -67    0    0  MCC  **  EI");
  EXPECT_EQ(both[12].compare_critical, 2);
}

TEST(OutlookReport, TextHasTheSummary) {
  const PersonOutlook p = OutlookOf("05051960xSample Name", kJune10, 31);
  const std::string text = FormatOutlookReport(p);
  // Long dates keep two spaces before the year. The six singles match the table's critical rows
  // over the same 31 days.
  for (const char* part : {"Outlook for Sample Name, born Thursday, May 05,  1960\n",
                           "31 days from Thursday, June 10,  1993 to Saturday, July 10,  1993\n",
                           "Critical days: 6 (6 single, 0 double, 0 triple)\n",
                           "Next triple critical day: Thursday, 2009-03-05, 5747 days from the start\n"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  const PersonOutlook q = OutlookOf("03141971xAnna Example", kJune10, 31);
  const std::string both = FormatOutlookReport(p, &q);
  for (const char* part : {"Compared with Anna Example, born Sunday, March 14,  1971\n", "Anna Example:\n",
                           "In step (Sample Name and Anna Example):\n", "Mean            38%\n"}) {
    EXPECT_NE(both.find(part), std::string::npos) << part;
  }
}

TEST(OutlookReport, JsonOfOneAndOfTwo) {
  const PersonOutlook p = OutlookOf("05051960xSample Name", kJune10, 31);
  const PersonOutlook q = OutlookOf("03141971xAnna Example", kJune10, 31);
  const auto one = nlohmann::json::parse(FormatOutlookJson(p));
  EXPECT_EQ(one["start"], "1993-06-10");
  EXPECT_EQ(one["end"], "1993-07-10");
  EXPECT_EQ(one["day_count"], 31);
  ASSERT_EQ(one["days"].size(), 31u);
  const auto& first = one["days"][0];
  EXPECT_EQ(first["date"], "1993-06-10");
  EXPECT_EQ(first["weekday"], "Thursday");
  EXPECT_EQ(first["days_alive"], 12089);
  EXPECT_EQ(first["physical"], -50);
  EXPECT_EQ(first["emotional"], -100);
  EXPECT_EQ(first["intellectual"], 63);
  EXPECT_EQ(first["state_code"], "MMP");
  // critical is an empty array on a day with none, and otherwise the names of the critical
  // rhythms.
  EXPECT_TRUE(first["critical"].empty());
  EXPECT_EQ(one["days"][5]["critical"], nlohmann::json::array({"intellectual"}));
  const auto& summary = one["summary"];
  EXPECT_EQ(summary["critical_days"].size(), 6u);
  EXPECT_EQ(summary["critical_days"][0]["date"], "1993-06-15");
  EXPECT_EQ(summary["critical_days"][0]["kind"], "single");
  EXPECT_EQ(summary["single"], 6);
  EXPECT_EQ(summary["next_triple"]["date"], "2009-03-05");
  EXPECT_EQ(summary["next_triple"]["days_from_start"], 5747);
  // "compare" appears only when a second person is given.
  EXPECT_FALSE(one.contains("compare"));

  const auto two = nlohmann::json::parse(FormatOutlookJson(p, &q));
  EXPECT_EQ(two["compare"]["name"], "Anna Example");
  EXPECT_EQ(two["compare"]["days"].size(), 31u);
  EXPECT_EQ(two["compare"]["summary"]["double"], 1);
  EXPECT_EQ(two["in_step"]["mean"], 38);

  // A day without critical days and a next triple day past the year 9999.
  const PersonOutlook late = OutlookOf("01011990xLate", MakeDate(9999, 12, 30), 2);
  const auto end = nlohmann::json::parse(FormatOutlookJson(late));
  EXPECT_TRUE(end["summary"]["critical_days"].empty());
  EXPECT_TRUE(end["summary"]["next_triple"].is_null());
  EXPECT_NE(FormatOutlookReport(late).find("none before the year 10000"), std::string::npos);
}

TEST(OutlookReport, DayReportOfTwo) {
  const ChartData a = Chart("05051960xSample Name", kJune10);
  const ChartData b = Chart("03141971xAnna Example", kJune10);
  const auto j = nlohmann::json::parse(FormatCompareJson(a, b));
  EXPECT_EQ(j["name"], "Sample Name");
  EXPECT_EQ(j["state_code"], "MMP");
  EXPECT_EQ(j["compare"]["name"], "Anna Example");
  EXPECT_EQ(j["compare"]["state_code"], "PPP");
  EXPECT_EQ(j["in_step"]["physical"], 22);
  EXPECT_EQ(j["in_step"]["emotional"], 21);
  EXPECT_EQ(j["in_step"]["intellectual"], 70);
  EXPECT_EQ(j["in_step"]["mean"], 38);
  const std::string text = FormatCompareReport(a, b);
  EXPECT_EQ(text.find("Name: Sample Name\n"), 0u);
  EXPECT_NE(text.find("Name: Anna Example\n"), std::string::npos);
  EXPECT_NE(text.find("Intellectual    70%\n"), std::string::npos);
}

// The UID depends on the person and the date, not on the range. 19 June is entry 2 of the June
// range and entry 0 of the range starting that day. A name differing by one letter gives other
// UIDs, and UIDs are unique within one range.
TEST(OutlookReport, CalendarEntriesKeepTheirUidAcrossRanges) {
  const PersonOutlook june = OutlookOf("05051960xSample Name", kJune10, 31);
  const PersonOutlook later = OutlookOf("05051960xSample Name", MakeDate(1993, 6, 19), 5);
  const PersonOutlook other = OutlookOf("05051960xSample Nome", kJune10, 31);
  const auto a = CriticalDayEntries(june);
  const auto b = CriticalDayEntries(later);
  const auto c = CriticalDayEntries(other);
  ASSERT_EQ(a.size(), 6u);
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(a[2].date, MakeDate(1993, 6, 19));
  EXPECT_EQ(b[0].date, MakeDate(1993, 6, 19));
  EXPECT_EQ(a[2].uid, b[0].uid);
  EXPECT_NE(a[2].uid, c[2].uid) << "another person";
  std::set<std::string> uids;
  for (const CalendarEntry& e : a) uids.insert(e.uid);
  EXPECT_EQ(uids.size(), a.size());
  EXPECT_EQ(a[2].summary, "Sample Name: single critical day (physical)");
  EXPECT_EQ(a[2].description.rfind("The physical rhythm crosses the zero line. Physical 0%", 0), 0u);
  // 12089 + 9 days (10 June to 19 June) = 12098, printed with a thousands separator.
  EXPECT_NE(a[2].description.find("12,098 days old"), std::string::npos);
}

// ---- groups -------------------------------------------------------------------

const char* const kGroup[] = {"05051960xSample Name", "03141971xAnna Example", "11231985xBob Example", "07041980xCleo",
                              "02291988xDan",         "12311950xEve Grand",    "01011979xFinn",        "09091975xGus"};

// The first n records of kGroup, all charted on the same start; the first is the main person and
// the rest are others.
Outlooks GroupOf(size_t n, const Date& start, int days) {
  std::vector<ChartData> others;
  for (size_t i = 1; i < n; ++i) others.push_back(Chart(kGroup[i], start));
  return OutlooksOf(Chart(kGroup[0], start), others, days);
}

// Everyone's days in the JSON are their own charts' days; each two people
// are in step as ComputeInStep says, numbered in the order given; the keys
// of one and two people stay where they were.
TEST(GroupReport, JsonOfEveryone) {
  // The first person's keys stay at the top level and the second's under "compare", as with two
  // people. The third person onward go under "others" in the order given.
  for (size_t n : {3u, 5u, 8u}) {
    const Outlooks o = GroupOf(n, kJune10, 20);
    const auto j = nlohmann::json::parse(FormatOutlookJson(o.All()));
    EXPECT_EQ(j["name"], "Sample Name");
    EXPECT_EQ(j["compare"]["name"], "Anna Example");
    ASSERT_EQ(j["others"].size(), n - 2);
    for (size_t p = 2; p < n; ++p) {
      const auto& person = j["others"][p - 2];
      // substr(9) drops the eight date digits and the 'x', leaving the name.
      EXPECT_EQ(person["name"], std::string(kGroup[p]).substr(9));
      ASSERT_EQ(person["days"].size(), 20u);
      for (int i = 0; i < 20; i += 7) {
        const ChartData that_day = Chart(kGroup[p], AddDays(kJune10, i));
        const auto& day = person["days"][static_cast<size_t>(i)];
        EXPECT_EQ(day["days_alive"], that_day.day.days_alive);
        EXPECT_EQ(day["physical"], that_day.rhythms.percent[0]);
        EXPECT_EQ(day["state_code"], that_day.rhythms.code);
      }
    }
    ASSERT_EQ(j["in_step_pairs"].size(), n * (n - 1) / 2);
    std::set<std::pair<int, int>> pairs;
    for (const auto& pair : j["in_step_pairs"]) {
      // Pairs number people from 1 in the order given, so person a is kGroup[a − 1]. a < b means
      // each pair appears once.
      const int a = pair["people"][0], b = pair["people"][1];
      ASSERT_LT(a, b);
      pairs.emplace(a, b);
      const InStep s = ComputeInStep(Chart(kGroup[a - 1], kJune10).rhythms, Chart(kGroup[b - 1], kJune10).rhythms);
      EXPECT_EQ(pair["physical"], s.percent[0]);
      EXPECT_EQ(pair["intellectual"], s.percent[2]);
      EXPECT_EQ(pair["mean"], s.mean);
      EXPECT_EQ(pair["names"][1], std::string(kGroup[b - 1]).substr(9));
    }
    EXPECT_EQ(pairs.size(), n * (n - 1) / 2);
    // The top-level in_step stays the pair of the first two people.
    EXPECT_EQ(j["in_step"],
              nlohmann::json::parse(R"({"physical": 22, "emotional": 21, "intellectual": 70, "mean": 38})"));
  }
  const Outlooks two = GroupOf(2, kJune10, 20);
  const auto j = nlohmann::json::parse(FormatOutlookJson(two.All()));
  EXPECT_FALSE(j.contains("others"));
  EXPECT_FALSE(j.contains("in_step_pairs"));
  // With two people, the group form gives output identical to the two-person form.
  EXPECT_EQ(FormatOutlookJson(two.All()), FormatOutlookJson(two.first, two.Second()));
}

TEST(GroupReport, DayReportsOfEveryone) {
  std::vector<ChartData> charts;
  for (const char* r : kGroup) charts.push_back(Chart(r, kJune10));
  std::vector<const ChartData*> all;
  for (const ChartData& c : charts) all.push_back(&c);
  const auto j = nlohmann::json::parse(FormatCompareJson(all));
  EXPECT_EQ(j["compare"]["name"], "Anna Example");
  ASSERT_EQ(j["others"].size(), 6u);
  EXPECT_EQ(j["others"][5]["name"], "Gus");
  EXPECT_EQ(j["others"][5]["state_code"], charts[7].rhythms.code);
  // Eight people make 8·7/2 = 28 pairs.
  EXPECT_EQ(j["in_step_pairs"].size(), 28u);
  const std::string text = FormatCompareReport(all);
  for (const ChartData& c : charts) {
    EXPECT_NE(text.find("Name: " + c.person.name + "\n"), std::string::npos) << c.person.name;
  }
  EXPECT_NE(text.find("\nSample Name and Anna Example    22%   21%   70%   38%\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nFinn and Gus "), std::string::npos);
  // Two people: as before.
  EXPECT_EQ(FormatCompareJson({all[0], all[1]}), FormatCompareJson(charts[0], charts[1]));
}

TEST(GroupReport, TablesInTwos) {
  for (size_t n : {1u, 2u, 3u, 4u, 7u, 8u}) {
    const Outlooks o = GroupOf(n, kJune10, 10);
    const auto tables = OutlookTables(o.All());
    // One table for one or two people; otherwise (n + 1)/2 tables of up to two people each, so 3
    // and 4 give 2 tables, and 7 and 8 give 4.
    ASSERT_EQ(tables.size(), n <= 2 ? 1 : (n + 1) / 2) << n;
    for (const auto& table : tables) {
      size_t day_rows = 0;
      for (const OutlookRow& row : table) {
        day_rows += row.is_day ? 1 : 0;
        EXPECT_LE(row.text.size(), 80u) << row.text;
      }
      EXPECT_EQ(day_rows, 10u);
    }
    if (n <= 2) {
      EXPECT_EQ(tables[0].size(), OutlookTable(o.first, o.Second()).size());
      continue;
    }
    // Three or more: each table is headed by its people's names.
    EXPECT_EQ(tables[1][0].text.find("                Bob Example"), 0u) << tables[1][0].text;
  }
  // The report of three: everyone's codes a column a person, the tables,
  // each one's summary and each two in step.
  const std::string text = FormatOutlookReport(GroupOf(3, kJune10, 10).All());
  for (const char* part : {"Outlook for 3 people:\n  1  Sample Name, born Thursday, May 05,  1960\n",
                           "\nDate        Day  1    2    3\n1993-06-10  Thu  MMP  PPP  MPM\n",
                           "\n1993-06-12  Sat   -33    0  -38  MCM  *   E\n", "Bob Example:\n  Critical days: 2 (",
                           "\nAnna Example and Bob Example    22%   43%   33%   33%\n"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
}

// A person read on the day before (a run across midnight) starts on the
// first person's day too.
TEST(GroupReport, EveryoneStartsOnTheFirstDay) {
  const ChartData first = Chart(kGroup[0], kJune10);
  // The second person is charted on 9 June, yet every outlook takes its dates from the first
  // person's day, and days alive are recounted for 10 June.
  const std::vector<ChartData> others = {Chart(kGroup[1], MakeDate(1993, 6, 9)), Chart(kGroup[2], kJune10)};
  const Outlooks o = OutlooksOf(first, others, 5);
  for (const PersonOutlook* p : o.All()) {
    EXPECT_EQ(p->outlook.days.front().date, kJune10);
  }
  EXPECT_EQ(o.others[0].outlook.days[0].days_alive, Chart(kGroup[1], kJune10).day.days_alive);
}

// Everyone's critical days in one calendar, each event naming its person;
// a person given twice has them once, so every UID is there once.
TEST(GroupReport, CalendarOfEveryonesCriticalDays) {
  std::vector<ChartData> others;
  // Anna is given twice, and Sample Name again as an other. Only the first occurrence of each
  // counts, so All() positions 0, 1 and 3 (Sample Name, Anna, Bob) are the three people expected.
  for (const char* r : {kGroup[1], kGroup[0], kGroup[2], kGroup[1]}) others.push_back(Chart(r, kJune10));
  const Outlooks o = OutlooksOf(Chart(kGroup[0], kJune10), others, 60);
  const std::vector<CalendarEntry> all = CriticalDayEntries(o.All());
  size_t want = 0;
  for (size_t p : {0u, 1u, 3u}) want += CriticalDayEntries(*o.All()[p]).size();
  EXPECT_EQ(all.size(), want);
  std::set<std::string> uids;
  for (const CalendarEntry& e : all) uids.insert(e.uid);
  EXPECT_EQ(uids.size(), all.size());
  std::map<std::string, int> by_person;
  // The person is taken as the summary text before its first colon.
  for (const CalendarEntry& e : all) ++by_person[e.summary.substr(0, e.summary.find(':'))];
  EXPECT_EQ(by_person.size(), 3u);
  for (const char* name : {"Sample Name", "Anna Example", "Bob Example"}) EXPECT_GT(by_person[name], 0) << name;
}

}  // namespace
}  // namespace qv
