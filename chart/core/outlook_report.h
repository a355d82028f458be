// SPDX-License-Identifier: MIT
#pragma once
// The days ahead as text for people, as JSON for scripts and as calendar
// entries for the critical days, for one person or a group; the days found
// for a group; and the day's report of several people. Names
// and stored fields are code page 437 bytes and come out as UTF-8.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart/core/chart_data.h"
#include "chart/core/finder.h"
#include "chart/core/outlook.h"
#include "common/date.h"

namespace qv {

// One person's outlook: the chart of its first day (name, birth, captions)
// and the days.
struct PersonOutlook {
  ChartData chart;
  Outlook outlook;
};

// The people of a report in the order given: the record first, then each
// one compared with it.
using People = std::vector<const PersonOutlook*>;

// The outlooks of one person, or of up to kMaxPeople, over `days` days from
// the first one's day; the others (perhaps read on another day, in a run
// across midnight) start on that day too.
struct Outlooks {
  PersonOutlook first;
  std::vector<PersonOutlook> others;  // the second person on
  const PersonOutlook* Second() const { return others.empty() ? nullptr : &others.front(); }
  People All() const;
};
Outlooks OutlooksOf(const ChartData& first, std::span<const ChartData> others, int days);

// "Thursday, 1993-06-10".
std::string WeekdayAndIsoDate(const Date& date);

// The critical cycles of a day by name, in cycle order, joined by
// `separator`: "physical, emotional"; their letters: "PE".
std::string CriticalCycleNames(const OutlookDay& day, std::string_view separator);
std::string CriticalLetters(const OutlookDay& day);
// "The emotional rhythm crosses the zero line. Physical -33%, emotional 0%,
// intellectual 63%": what happens on a critical day, and its values.
std::string CrossingText(const OutlookDay& day);

// "A", "A and B", "A, B and C".
std::string NamesInWords(const std::vector<std::string>& names);

// "*   P", "**  PE", "*** PEI": the stars count the critical cycles, the
// letters name them; blanks on a day without one.
std::string CriticalMark(const OutlookDay& day);

// The table of the readable report, one row a day under a header row
// (two with a second person, whose columns follow on the right). Each row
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
// The tables of everyone: one or two people in one table as above; three
// or more in tables of two, each with the names over its columns (the last
// one alone when their number is odd).
std::vector<std::vector<OutlookRow>> OutlookTables(const People& people);

// The readable report: who and which days, the table(s), its legend, the
// critical days by kind and the next triple critical day (for each person),
// and with more people how far each two are in step.
std::string FormatOutlookReport(const People& people);
std::string FormatOutlookReport(const PersonOutlook& first, const PersonOutlook* second = nullptr);

// One JSON object (ending with a line end): name, birth, start, end,
// day_count, days (one object a day), summary; with a second person also
// compare (the same keys for that person) and in_step; with a third one on
// also others (the same keys for the third person on) and in_step_pairs
// (each two people); with `found` also find and found. docs/outlook.md
// lists the keys.
std::string FormatOutlookJson(const People& people, const Found* found = nullptr);
std::string FormatOutlookJson(const PersonOutlook& first, const PersonOutlook* second = nullptr);

// The day's report of several people: each one's day report, and how far
// they are in step (two people: the first and the second; more: each two).
std::string FormatCompareReport(const std::vector<const ChartData*>& people);
std::string FormatCompareReport(const ChartData& first, const ChartData& second);
// The first one's day JSON object with more keys: compare (the second
// one's object) and in_step; from a third person on also others and
// in_step_pairs.
std::string FormatCompareJson(const std::vector<const ChartData*>& people);
std::string FormatCompareJson(const ChartData& first, const ChartData& second);

// When a calendar program reminds of a critical day: at a time of day, on
// the day itself or a number of days before; or not at all.
struct Reminder {
  bool on = true;
  int minute_of_day = 8 * 60;  // 0 .. 1439; 08:00 when not chosen
  int days_before = 0;
  // Minutes from the start of the day (its midnight) to the reminder:
  // 18:30 the evening before is -330.
  int OffsetMinutes() const { return minute_of_day - days_before * 24 * 60; }
};
// The days of `kind` among the days of everyone (FindDays over their
// outlooks).
Found FindDays(const People& people, FindKind kind, int top = kFindTopDefault);

// The most days before a critical day that a reminder may come.
inline constexpr int kRemindDaysMax = 31;
// The days found among the days of everyone: the range in words, the
// people, and one line a day found with its date, weekday and everyone's
// state code (for the best days also the mean, for the critical days who
// and which cycles).
std::string FormatFoundReport(const People& people, const Found& found);
// Its first two lines without their line ends: what was found ("Clear days
// for 3 people (nobody has a critical cycle): 12 of 31 days") and over which
// days ("From Thursday, June 10,  1993 to Saturday, July 10,  1993").
std::string FoundTitle(const People& people, const Found& found);
std::string FoundRange(const People& people);
// The same as one JSON object with the keys find and found, as --json
// --find adds them to the outlook's object.
std::string FormatFoundJson(const People& people, const Found& found);

// The critical days of an outlook as all-day calendar entries. The UID is
// made from the person (birth date and name) and the day, so the same day
// of the same person always has the same one. With a reminder, each entry
// carries its alarm's text.
struct CalendarEntry {
  Date date;
  std::string uid;
  std::string summary;      // UTF-8
  std::string description;  // UTF-8
  std::string alarm;        // UTF-8; empty without a reminder
};
std::vector<CalendarEntry> CriticalDayEntries(const PersonOutlook& person, const Reminder& reminder = {});
// Everyone's critical days, each person's after the other's; a person given
// twice (the same birth date and name) has them once.
std::vector<CalendarEntry> CriticalDayEntries(const People& people, const Reminder& reminder = {});
// The days found, one entry a day naming the people. The UID is made from
// the kind of day, the day and the group (the people, in any order), so
// the same search over a later range gives its days the same UIDs.
std::vector<CalendarEntry> FoundDayEntries(const People& people, const Found& found, const Reminder& reminder = {});

}  // namespace qv
