// SPDX-License-Identifier: MIT
#include "chart/core/outlook.h"

#include <cstdlib>

#include "chart/core/rhythm.h"
#include "common/round.h"

namespace qv {

namespace {

int64_t DayNumberOf(const Date& d) { return DayNumber(d.year, d.month, d.day); }

// Works out the state of one cycle alone, without the full set of rhythm values a day gets.
bool CriticalAt(int32_t days_alive, int cycle) {
  const CycleShape& shape = kCycleShapes[static_cast<size_t>(cycle)];
  return RhythmState(RhythmPercent(shape, CyclePosition(days_alive, shape))) == 'C';
}

}  // namespace

OutlookDay OutlookDayAt(const Date& date, int32_t days_alive) {
  OutlookDay day;
  day.date = date;
  day.days_alive = days_alive;
  day.rhythms = ComputeRhythms(days_alive);
  for (int c = 0; c < kCycles; ++c) day.critical += day.Critical(c) ? 1 : 0;
  return day;
}

// The last day is start plus count - 1: 12 days from 9999-12-20 end on 9999-12-31 and fit, while
// 13 do not; a count below 1 never fits.
bool OutlookFits(const Date& start, int count) {
  return count >= 1 && DayNumberOf(start) + (count - 1) <= DayNumberOf(kLastOutlookDate);
}

std::string OutlookPastTheEnd(const Date& start, int count) {
  return std::to_string(count) + " days from " + IsoDate(start) + " would run past " + IsoDate(kLastOutlookDate);
}

// Day i is the start advanced i times, for a person i days older; a count of 0 or less gives no
// days. The next triple critical day is searched from the start on, not only within the counted
// days.
Outlook ComputeOutlook(const Date& start, int32_t days_alive, int count) {
  Outlook out;
  out.days.reserve(static_cast<size_t>(count > 0 ? count : 0));
  Date date = start;
  for (int i = 0; i < count; ++i) {
    if (i > 0) date = NextDay(date);
    const OutlookDay& day = out.days.emplace_back(OutlookDayAt(date, days_alive + i));
    out.singles += day.critical == 1 ? 1 : 0;
    out.doubles += day.critical == 2 ? 1 : 0;
    out.triples += day.critical == 3 ? 1 : 0;
  }
  out.next_triple = NextTripleCritical(start, days_alive);
  return out;
}

Outlook ComputeOutlook(const ChartData& chart, int count) {
  const Day& d = chart.day;
  return ComputeOutlook(Date{d.year, d.month, d.day, d.weekday}, d.days_alive, count);
}

std::optional<OutlookDay> NextTripleCritical(const Date& start, int32_t days_alive) {
  const int64_t last = DayNumberOf(kLastOutlookDate) - DayNumberOf(start);
  // The cycles repeat together after kRhythmRepeatDays, so offsets from 0 to one less than that
  // cover every case; the loop also stops at the last day an outlook may reach.
  for (int32_t ahead = 0; ahead < kRhythmRepeatDays && ahead <= last; ++ahead) {
    // The physical cycle is critical on two days of its 23: test it first.
    const int32_t age = days_alive + ahead;
    if (CriticalAt(age, 0) && CriticalAt(age, 1) && CriticalAt(age, 2)) {
      return OutlookDayAt(AddDays(start, ahead), age);
    }
  }
  return std::nullopt;
}

std::string_view CriticalKind(int critical) {
  switch (critical) {
    case 1: return "single";
    case 2: return "double";
    case 3: return "triple";
    default: return "";
  }
}

InStep ComputeInStep(const Rhythms& a, const Rhythms& b) {
  InStep s;
  double sum = 0;
  for (int c = 0; c < kCycles; ++c) {
    const size_t i = static_cast<size_t>(c);
    const int length = kCycleShapes[i].length;
    const int apart = std::abs(a.position[i] - b.position[i]);
    // Circular distance: positions 2 and 20 of the 23-day cycle are 18 apart one way and 5 the
    // other, so d is 5 and the value is 100 x (1 - 10/23) = 56.52, shown as 57.
    const int d = apart <= length - apart ? apart : length - apart;
    s.exact[i] = 100.0 * (1.0 - 2.0 * d / length);
    s.percent[i] = RoundHalfAway(s.exact[i]);
    sum += s.exact[i];
  }
  // The mean is taken from the exact values, not from the rounded percentages.
  s.mean = RoundHalfAway(sum / kCycles);
  return s;
}

}  // namespace qv
