// SPDX-License-Identifier: MIT
#include "common/date.h"

#include <array>
#include <cstdio>

namespace qv {

// The year is shifted to begin in March, so the leap day falls last and each 400-year era holds
// 146097 days. 1970-01-01 gives m=1, y=1969, era=4, yoe=369, doy=306, doe=135080, and
// 4*146097+135080-719468 = 0.
int64_t DayNumber(int year, int month, int day) {
  int64_t y = year;
  const int64_t m = month;
  y -= m <= 2 ? 1 : 0;
  // The subtraction makes the division round down for negative years, so they fall in the right
  // era.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date DateFromDayNumber(int64_t days) {
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // This removes the era's leap days before dividing by 365. Otherwise the last day of a 4-, 100-
  // or 400-year cycle would land in the next year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  // In C++, % keeps the sign of a negative day count, so 7 is added back. Day -1 gives (-1+7+4)%7
  // = 3, a Wednesday.
  const int64_t wd = ((days % 7) + 7 + 4) % 7;  // 1970-01-01 was a Thursday
  return Date{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), static_cast<int>(wd)};
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int MonthLength(int month, int year) {
  static constexpr std::array<int, 12> kLengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) return IsLeapYear(year) ? 29 : 28;
  // The month must be 1..12; any other month indexes outside the table.
  return kLengths[static_cast<std::size_t>(month - 1)];
}

bool IsRealDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= MonthLength(month, year);
}

Date MakeDate(int year, int month, int day) {
  const int64_t n = DayNumber(year, month, day);
  // This uses the same weekday formula as DateFromDayNumber, so both give the same weekday for a
  // date.
  const int64_t wd = ((n % 7) + 7 + 4) % 7;
  return Date{year, month, day, static_cast<int>(wd)};
}

Date NextDay(const Date& date) {
  if (date.day < MonthLength(date.month, date.year)) return MakeDate(date.year, date.month, date.day + 1);
  if (date.month < 12) return MakeDate(date.year, date.month + 1, 1);
  return MakeDate(date.year + 1, 1, 1);
}

Date AddDays(const Date& date, int64_t days) {
  return DateFromDayNumber(DayNumber(date.year, date.month, date.day) + days);
}

std::string IsoDate(const Date& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

std::optional<Date> ParseIsoDate(std::string_view text) {
  // No sign, blank or shorter field is accepted. Only exactly four, two and two digits pass.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i) {
    for (size_t k = starts[i]; k < starts[i] + lengths[i]; ++k) {
      if (text[k] < '0' || text[k] > '9') return std::nullopt;
      parts[i] = parts[i] * 10 + (text[k] - '0');
    }
  }
  // Digits alone are not enough: "2023-02-29" reads as numbers but is refused here.
  if (!IsRealDate(parts[0], parts[1], parts[2])) return std::nullopt;
  return MakeDate(parts[0], parts[1], parts[2]);
}

}  // namespace qv
