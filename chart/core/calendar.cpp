// SPDX-License-Identifier: MIT
#include "chart/core/calendar.h"

#include <array>
#include <string>

namespace qv {
namespace {

constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

constexpr std::array<std::string_view, 12> kMonths = {"January",   "February", "March",    "April",
                                                      "May",       "June",     "July",     "August",
                                                      "September", "October",  "November", "December"};

// Days after the end of each month up to the end of a common year; January
// gains a day in a leap year.
constexpr std::array<int, 12> kRestOfYear = {334, 306, 275, 245, 214, 184, 153, 122, 92, 61, 31, 0};

// Days of the months March .. the month before, for today's month 3..12.
constexpr std::array<int, 12> kMarchOn = {0, 0, 0, 31, 61, 92, 122, 153, 184, 214, 245, 275};

}  // namespace

std::string_view WeekdayName(int weekday) { return kWeekdays[weekday]; }

std::string_view MonthName(int month) { return kMonths[month - 1]; }

int32_t CountDaysAlive(int month, int day, int year, const Date& today) {
  int32_t days = 0;
  // Whole years strictly between the two years.
  for (int y = year + 1; y <= today.year - 1; ++y) days += IsLeapYear(y) ? 366 : 365;
  // The months after the birth month in the birth year ...
  days += kRestOfYear[month - 1] + (month == 1 && IsLeapYear(year) ? 1 : 0);
  // ... and the months before today's month in this year.
  if (today.month == 2) {
    days += 31;
  } else if (today.month >= 3) {
    days += kMarchOn[today.month - 1] + (IsLeapYear(today.year) ? 29 : 28) + 31;
  }
  // Today's day of the month and the rest of the birth month (negative for
  // a day beyond the month's length).
  days += today.day;
  days += MonthLength(month, year) - day;
  // Both pieces of a birth in this year lie in the same year: the sum holds
  // that year once too often.
  if (year == today.year) days -= IsLeapYear(year) ? 366 : 365;
  return days;
}

std::optional<Day> ComputeCalendar(const BirthRecord& person, const Date& today) {
  if (person.year > today.year) return std::nullopt;
  const int32_t days = CountDaysAlive(person.month, person.day, person.year, today);
  if (days < 0) return std::nullopt;
  Day d;
  d.year = today.year;
  d.month = today.month;
  d.day = today.day;
  d.weekday = today.weekday;
  d.days_alive = days;
  d.weekday_name = std::string(WeekdayName(today.weekday));
  int birth = today.weekday - static_cast<int>(days % 7);
  if (birth < 0) birth += 7;
  d.birth_weekday = birth;
  d.birth_weekday_name = std::string(WeekdayName(birth));
  d.day_text = std::to_string(today.day);
  d.year_text = std::to_string(today.year);
  return d;
}

}  // namespace qv
