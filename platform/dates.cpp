/*
 * Computes calendar facts for the proleptic Gregorian calendar: leap years, month lengths,
 * validity for years 1..9999, and dates carrying their weekday. MakeDate gets the weekday from a
 * day count since 1970-01-01, and NextDay goes through MakeDate so each following date has its
 * weekday too.
 */
#include "platform/dates.h"

#include <array>
#include <cstdint>

namespace qv {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DayNumber(int64_t y, int64_t m, int64_t d) {
  // January and February count as the last months of the year before, so a leap day ends the
  // counted year: for 2000-02-29, y becomes 1999 and doy is 365.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int MonthLength(int month, int year) {
  static constexpr std::array<int, 12> kLengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) return IsLeapYear(year) ? 29 : 28;
  return kLengths[month - 1];
}

bool IsRealDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= MonthLength(month, year);
}

Date MakeDate(int year, int month, int day) {
  const int64_t n = DayNumber(year, month, day);
  // n % 7 is negative for dates before 1970, and adding 7 keeps it at 0 or above. Day 0 gives 4,
  // so 0 here is Sunday.
  const int64_t wd = ((n % 7) + 7 + 4) % 7;  // 1970-01-01 was a Thursday
  return Date{year, month, day, static_cast<int>(wd)};
}

Date NextDay(const Date& date) {
  if (date.day < MonthLength(date.month, date.year)) return MakeDate(date.year, date.month, date.day + 1);
  if (date.month < 12) return MakeDate(date.year, date.month + 1, 1);
  return MakeDate(date.year + 1, 1, 1);
}

}  // namespace qv
