#pragma once
// The days ahead as text for people, as JSON for scripts and as calendar
// entries for the critical days; and the day's report of two people. Names
// and stored fields are code page 437 bytes and come out as UTF-8.
#include <optional>
#include <string>
#include <vector>

#include "chart/core/chart_data.h"
#include "chart/core/outlook.h"
#include "common/date.h"

namespace qv {

// One person's outlook: the chart of its first day (name, birth, captions)
// and the days.
struct PersonOutlook {
  ChartData chart;
  Outlook outlook;
};

// The outlooks of one person, or two, over `days` days from the first
// one's day; the second one (perhaps read on another day, in a run across
// midnight) starts on that day too.
struct Outlooks {
  PersonOutlook first;
  std::optional<PersonOutlook> second;
  const PersonOutlook* Second() const { return second ? &*second : nullptr; }
};
Outlooks OutlooksOf(const ChartData& first, const ChartData* second, int days);

// YYYY-MM-DD.
std::string IsoDate(const Date& date);

// "*   P", "**  PE", "*** PEI": the stars count the critical cycles, the
// letters name them; blanks on a day without one.
std::string CriticalMark(const OutlookDay& day);

// The table of the readable report, one row a day under two header rows
// (three with a second person, whose columns follow on the right). Each row
// is at most 80 characters without its line end; `critical` and
// `compare_critical` tell a day row's critical cycles, for a screen that
// colours them.
struct OutlookRow {
  std::string text;
  bool is_day = false;
  int critical = 0;
  int compare_critical = 0;
};
std::vector<OutlookRow> OutlookTable(const PersonOutlook& first, const PersonOutlook* second = nullptr);

// The readable report: who and which days, the table, its legend, the
// critical days by kind and the next triple critical day (for each person),
// and with a second person how far the two are in step.
std::string FormatOutlookReport(const PersonOutlook& first, const PersonOutlook* second = nullptr);

// One JSON object (ending with a line end): name, birth, start, end,
// day_count, days (one object a day), summary; with a second person also
// compare (the same keys for that person) and in_step. The README lists the
// keys.
std::string FormatOutlookJson(const PersonOutlook& first, const PersonOutlook* second = nullptr);

// The day's report of two people: the first one's day report, the second
// one's, and how far they are in step.
std::string FormatCompareReport(const ChartData& first, const ChartData& second);
// The first one's day JSON object with two more keys: compare (the second
// one's object) and in_step.
std::string FormatCompareJson(const ChartData& first, const ChartData& second);

// The critical days of an outlook as all-day calendar entries. The UID is
// made from the person (birth date and name) and the day, so the same day
// of the same person always has the same one.
struct CalendarEntry {
  Date date;
  std::string uid;
  std::string summary;      // UTF-8
  std::string description;  // UTF-8
};
std::vector<CalendarEntry> CriticalDayEntries(const PersonOutlook& person);
// The entries of several people, person by person. A person given twice
// (the same birth date and name) is in them once: one event for one UID.
std::vector<CalendarEntry> CriticalDayEntries(const std::vector<const PersonOutlook*>& people);

}  // namespace qv
