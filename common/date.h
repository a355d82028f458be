// SPDX-License-Identifier: MIT
#pragma once
// Dates of the proleptic Gregorian calendar: leap years, month lengths,
// weekdays and day counts. Pure arithmetic, shared by the clocks, the
// chart's calendar and the outlook.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct Date {
  int year = 0;
  int month = 0;    // 1..12
  int day = 0;      // 1..31
  int weekday = 0;  // 0 = Sunday .. 6 = Saturday
  bool operator==(const Date&) const = default;
};

bool IsLeapYear(int year);
// Days of `month` (1..12) in `year`.
int MonthLength(int month, int year);
// True for a real date of the years 1..9999.
bool IsRealDate(int year, int month, int day);
// The date with its weekday.
Date MakeDate(int year, int month, int day);
// The day after `date`, weekday included.
Date NextDay(const Date& date);

// Days since 1970-01-01 (negative before), and back.
int64_t DayNumber(int year, int month, int day);
Date DateFromDayNumber(int64_t days);
// `date` moved by `days` (either way), weekday included.
Date AddDays(const Date& date, int64_t days);

// YYYY-MM-DD, and back: a real calendar date of the years 1 to 9999 written
// so, or nothing.
std::string IsoDate(const Date& date);
std::optional<Date> ParseIsoDate(std::string_view text);

}  // namespace qv
