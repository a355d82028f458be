// SPDX-License-Identifier: MIT
// The day at a glance and the notice of a critical day, for people and days
// of each kind, checked against the charts of those days.
#include "chart/core/glance.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "chart/core/compute.h"
#include "chart/core/glance_report.h"
#include "chart/core/outlook_report.h"
#include "tests/chart_support.h"

namespace qv {
namespace {

constexpr const char* kSample = "05051960xSample Name";

using test::Chart;

Date Iso(const char* text) {
  const std::optional<Date> date = ParseIsoDate(text);
  EXPECT_TRUE(date) << text;
  return date.value_or(Date{});
}

// "+88", "-57", "0".
std::string Signed(int v) { return v > 0 ? "+" + std::to_string(v) : std::to_string(v); }

struct Case {
  const char* record;
  const char* day;
  const char* line;     // the whole glance line
  const char* klass;    // its class
  const char* summary;  // the notice's summary; "" for none
  int critical;         // the notice's most critical cycles
};

const Case kCases[] = {
    // A day between critical days, the eve of one, the day itself.
    {kSample, "2026-12-13", "Sample Name  P -100 E -57 I +88  next critical 2026-12-17 E", "normal", "", 0},
    {kSample, "2026-12-16", "Sample Name  P -50 E -14 I +75  critical tomorrow E", "eve",
     "Sample Name: single critical day tomorrow (emotional)", 1},
    {kSample, "2026-12-17", "Sample Name  P -33 E 0 I +63  critical today E", "critical",
     "Sample Name: single critical day today (emotional)", 1},
    // A single critical day today and a double one tomorrow: one notice.
    {kSample, "2027-02-25", "Sample Name  P -17 E 0 I +13  critical today E", "critical",
     "Sample Name: critical days today (emotional) and tomorrow (physical, intellectual)", 2},
    // The eve of a double critical day, and the day.
    {kSample, "2027-05-05", "Sample Name  P -17 E -14 I -25  critical tomorrow PE", "eve",
     "Sample Name: double critical day tomorrow (physical, emotional)", 2},
    {kSample, "2027-05-06", "Sample Name  P 0 E 0 I -38  critical today PE", "critical",
     "Sample Name: double critical day today (physical, emotional)", 2},
    // The eve of a triple critical day, and the day.
    {kSample, "2038-04-07", "Sample Name  P +20 E +14 I +13  critical tomorrow PEI", "eve",
     "Sample Name: triple critical day tomorrow (physical, emotional, intellectual)", 3},
    {kSample, "2038-04-08", "Sample Name  P 0 E 0 I 0  critical today PEI", "critical",
     "Sample Name: triple critical day today (physical, emotional, intellectual)", 3},
    // The longest name the chart shows (25 characters), the lowest value;
    // at the widest (-100 three times, three letters) the line has 77.
    {"01011900xAbcdefghijklmnopqrstuvwxyz", "1900-01-18",
     "Abcdefghijklmnopqrstuvwxy  P -100 E -43 I -13  next critical 1900-01-24 P", "normal", "", 0},
    // Born on the day: every cycle at zero.
    {"06101993xNew", "1993-06-10", "New  P 0 E 0 I 0  critical today PEI", "critical",
     "New: triple critical day today (physical, emotional, intellectual)", 3},
};

TEST(Glance, LineClassAndNoticeForEachKindOfDay) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.record) + " on " + c.day);
    const ChartData chart = Chart(c.record, Iso(c.day));
    const Glance g = ComputeGlance(chart);
    EXPECT_EQ(GlanceLine(chart, g), c.line);
    EXPECT_EQ(GlanceClassName(g.DayClass()), c.klass);
    const std::optional<Notice> n = CriticalNotice(chart, g);
    EXPECT_EQ(n ? n->summary : "", c.summary);
    EXPECT_EQ(n ? n->critical : 0, c.critical);
    EXPECT_LE(GlanceLine(chart, g).size(), 80u);
  }
}

// The glance agrees with the outlook of the same days: today's values are
// the chart's, the days ahead are the first critical days of the outlook,
// the class and the days a notice tells of follow today's and tomorrow's
// critical cycles. Every day of two years.
TEST(Glance, AgreesWithTheOutlookOnEveryDay) {
  Date day = Iso("2026-01-01");
  for (int i = 0; i < 731; ++i, day = NextDay(day)) {
    const ChartData chart = Chart(kSample, day);
    const Glance g = ComputeGlance(chart);
    const Outlook o = ComputeOutlook(chart, 40);
    const OutlookDay& today = o.days[0];
    const OutlookDay& tomorrow = o.days[1];
    SCOPED_TRACE(IsoDate(day));
    for (size_t c = 0; c < 3; ++c) {
      ASSERT_EQ(g.today.rhythms.percent[c], chart.rhythms.percent[c]);
      ASSERT_EQ(g.today.rhythms.percent[c], today.rhythms.percent[c]);
    }
    std::vector<Date> ahead;
    for (size_t k = 1; k < o.days.size() && ahead.size() < 3; ++k) {
      if (o.days[k].critical > 0) ahead.push_back(o.days[k].date);
    }
    ASSERT_EQ(g.ahead.size(), 3u);
    for (size_t k = 0; k < 3; ++k) ASSERT_EQ(g.ahead[k].date, ahead[k]);
    const char* klass = today.critical ? "critical" : tomorrow.critical ? "eve" : "normal";
    ASSERT_EQ(GlanceClassName(g.DayClass()), klass);
    const size_t told = (today.critical ? 1 : 0) + (tomorrow.critical ? 1 : 0);
    ASSERT_EQ(g.Told().size(), told);
    ASSERT_EQ(CriticalNotice(chart, g).has_value(), told > 0);
    // The line shows the chart's own percentages, in cycle order.
    const std::string values = "P " + Signed(chart.rhythms.percent[0]) + " E " + Signed(chart.rhythms.percent[1]) +
                               " I " + Signed(chart.rhythms.percent[2]) + "  ";
    ASSERT_NE(GlanceLine(chart, g).find("  " + values), std::string::npos) << GlanceLine(chart, g);
  }
}

TEST(Glance, JsonForAStatusBar) {
  const ChartData chart = Chart(kSample, Iso("2026-12-13"));
  const Glance g = ComputeGlance(chart);
  const std::string text = GlanceJson(chart, g);
  ASSERT_EQ(text.find('\n'), text.size() - 1) << "one line";
  const auto j = nlohmann::json::parse(text);
  EXPECT_EQ(j["text"], GlanceLine(chart, g));
  EXPECT_EQ(j["class"], "normal");
  EXPECT_EQ(j["tooltip"],
            "Sample Name, Sunday, 2026-12-13\n"
            "Physical      -100  - LOW -\n"
            "Emotional      -57  - LOW -\n"
            "Intellectual    88  + HIGH +\n"
            "Next critical days:\n"
            "Thursday, 2026-12-17  single (emotional)\n"
            "Saturday, 2026-12-19  single (physical)\n"
            "Tuesday, 2026-12-22  single (intellectual)");
  EXPECT_EQ(j.size(), 3u);
}

TEST(Glance, NoticeBodyNamesEachDayAndItsValues) {
  const ChartData chart = Chart(kSample, Iso("2027-02-25"));
  const std::optional<Notice> n = CriticalNotice(chart, ComputeGlance(chart));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->body,
            "Today, Thursday, 2027-02-25: The emotional rhythm crosses the zero line. Physical -17%, emotional 0%, "
            "intellectual 13%.\n"
            "Tomorrow, Friday, 2027-02-26: The physical and intellectual rhythms cross the zero line. Physical 0%, "
            "emotional -14%, intellectual 0%.");
}

// Near the calendar's end there is no tomorrow and fewer days ahead.
TEST(Glance, TheLastDays) {
  const ChartData last = Chart(kSample, Iso("9999-12-31"));
  const Glance g = ComputeGlance(last);
  EXPECT_FALSE(g.tomorrow);
  EXPECT_TRUE(g.ahead.empty());
  EXPECT_NE(GlanceLine(last, g).find("  no critical day ahead"), std::string::npos) << GlanceLine(last, g);
  EXPECT_EQ(NextCriticalText(g), "No critical day ahead");
  EXPECT_NE(GlanceTooltip(last, g).find("No critical day ahead before the year 10000"), std::string::npos);
}

TEST(Glance, NextCriticalTextForTheStartScreen) {
  struct {
    const char* day;
    const char* text;
  } cases[] = {
      {"2026-12-13", "Next critical day: Thursday, 2026-12-17 (emotional)"},
      {"2027-05-05", "Next critical day: tomorrow, Thursday, 2027-05-06 (physical, emotional)"},
      {"2027-05-06", "Critical day today (physical, emotional)"},
  };
  for (const auto& c : cases) {
    const ChartData chart = Chart(kSample, Iso(c.day));
    EXPECT_EQ(NextCriticalText(ComputeGlance(chart)), c.text) << c.day;
  }
}

// Alarms of the calendar entries: their text says when the day comes.
TEST(Glance, CalendarAlarmTexts) {
  const ChartData chart = Chart(kSample, Iso("2026-12-13"));
  const PersonOutlook p{chart, ComputeOutlook(chart, 5)};
  struct {
    Reminder reminder;
    const char* alarm;
    int offset;
  } cases[] = {
      {{}, "Sample Name: single critical day today (emotional)", 480},
      {{true, 18 * 60 + 30, 1}, "Sample Name: single critical day tomorrow, Thursday, 2026-12-17 (emotional)", -330},
      {{true, 0, 3}, "Sample Name: single critical day in 3 days, Thursday, 2026-12-17 (emotional)", -4320},
      {{false, 480, 0}, "", 480},
  };
  for (const auto& c : cases) {
    const std::vector<CalendarEntry> entries = CriticalDayEntries(p, c.reminder);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].alarm, c.alarm);
    EXPECT_EQ(c.reminder.OffsetMinutes(), c.offset);
  }
}

}  // namespace
}  // namespace qv
