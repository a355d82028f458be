// SPDX-License-Identifier: MIT
#pragma once
// The days ahead: each day's rhythm values from a start date on, the
// critical days among them, the next day on which all three cycles are
// critical, and how far two people's cycles are in step. Every value comes
// from the chart's own rhythm values; a day N days after the start is
// simply N days older.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/core/chart_data.h"
#include "common/date.h"

namespace qv {

// The report modes take 1 to 3660 days (ten years), the outlook page 7 to 62.
inline constexpr int kOutlookDaysMin = 1;
inline constexpr int kOutlookDaysMax = 3660;
inline constexpr int kOutlookPageDaysMin = 7;
inline constexpr int kOutlookPageDaysMax = 62;
inline constexpr int kOutlookPageDaysDefault = 31;
// A report takes the record and up to seven more people; the outlook page
// draws up to three (solid, dotted and dashed).
inline constexpr int kMaxPeople = 8;
inline constexpr int kMaxOutlookPagePeople = 3;
// The three cycles start together again after 23 x 28 x 33 days.
inline constexpr int32_t kRhythmRepeatDays = 23 * 28 * 33;
// The last day an outlook may reach.
inline constexpr Date kLastOutlookDate{9999, 12, 31, 5};

struct OutlookDay {
  Date date;
  int32_t days_alive = 0;
  Rhythms rhythms;
  int critical = 0;  // how many cycles are critical: 0, or 1 single, 2 double, 3 triple
  bool Critical(int cycle) const { return rhythms.state[static_cast<size_t>(cycle)] == 'C'; }
};

struct Outlook {
  std::vector<OutlookDay> days;
  // The critical days of the range by kind.
  int singles = 0, doubles = 0, triples = 0;
  // The first triple critical day on or after the first day; nothing when
  // it would lie after kLastOutlookDate.
  std::optional<OutlookDay> next_triple;
};

// The day `date` for a person `days_alive` days old on it.
OutlookDay OutlookDayAt(const Date& date, int32_t days_alive);

// True when `count` days from `start` end on or before kLastOutlookDate;
// else what is wrong with them: "31 days from 9999-12-20 would run past
// 9999-12-31".
bool OutlookFits(const Date& start, int count);
std::string OutlookPastTheEnd(const Date& start, int count);

// `count` days from `start`, for a person `days_alive` days old on `start`.
Outlook ComputeOutlook(const Date& start, int32_t days_alive, int count);
// The outlook of a chart: from the chart's day on.
Outlook ComputeOutlook(const ChartData& chart, int count);

// The first day on or after `start` on which all three cycles are critical.
// The search ends within 21,252 days, when the cycles start together again;
// nothing when that day lies after kLastOutlookDate.
std::optional<OutlookDay> NextTripleCritical(const Date& start, int32_t days_alive);

// "single", "double" or "triple" for 1 to 3 critical cycles; "" for none.
std::string_view CriticalKind(int critical);

// How far two people's cycles are in step, per cycle 100 x (1 - 2d / L) with
// L the cycle length and d the circular distance of the two positions in
// days (0 .. L/2): 100 when they rise and fall together, 0 when one is
// high while the other is low. The difference of positions stays the same
// every day, so this holds for the whole outlook.
struct InStep {
  std::array<double, kCycles> exact{};
  std::array<int, kCycles> percent{};  // rounded, halves away from zero
  int mean = 0;                        // the mean of the three exact values, rounded
};
InStep ComputeInStep(const Rhythms& a, const Rhythms& b);

}  // namespace qv
