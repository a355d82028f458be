// SPDX-License-Identifier: MIT
#pragma once
// Calendar arithmetic: days alive from the birth date to today, built from
// the calendar pieces between the two dates, the weekdays and today's texts.
#include <cstdint>
#include <optional>
#include <string_view>

#include "chart/core/chart_data.h"
#include "common/date.h"

namespace qv {

// "Sunday" .. "Saturday" for 0..6; "January" .. "December" for 1..12.
std::string_view WeekdayName(int weekday);
std::string_view MonthName(int month);

// Days alive, today counted and the birth day not, summed from whole years,
// whole months and partial months. A day beyond its month's length counts on
// into the next month. Needs a birth month 1..12, day 1..31 and year >= 0.
// Can be negative when the birth date lies after today.
int32_t CountDaysAlive(int month, int day, int year, const Date& today);

// Calendar steps for a person and today. Nothing when the birth date lies
// after today.
std::optional<Day> ComputeCalendar(const BirthRecord& person, const Date& today);

}  // namespace qv
