// SPDX-License-Identifier: MIT
// Dates of the proleptic Gregorian calendar: leap years, month lengths,
// weekdays, day counts and their inverse.
#include "common/date.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <tuple>

namespace qv {
namespace {

// Covers the century rule both ways: 1900 is divisible by 100 but not by 400, so it is a common
// year, while 2000 is divisible by 400 and is a leap year; year 0 also counts as a leap year.
TEST(Date, LeapYearsAndMonthLengths) {
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(1964));
  EXPECT_FALSE(IsLeapYear(1993));
  EXPECT_TRUE(IsLeapYear(0));
  EXPECT_EQ(MonthLength(2, 1900), 28);
  EXPECT_EQ(MonthLength(2, 2000), 29);
  EXPECT_EQ(MonthLength(4, 1993), 30);
  EXPECT_EQ(MonthLength(12, 1993), 31);
}

TEST(Date, MakeDateWeekdays) {
  struct Case {
    int y, m, d, weekday;
  };
  // The weekdays follow the numbering 0 for Sunday to 6 for Saturday, so 1970-01-01, a Thursday,
  // is 4. The cases include both ends of the range, 1-1-1 and 9999-12-31.
  for (const Case c : {Case{1993, 6, 10, 4}, Case{1996, 3, 1, 5}, Case{2000, 2, 29, 2}, Case{1993, 1, 1, 5},
                       Case{1970, 1, 1, 4}, Case{1, 1, 1, 1}, Case{9999, 12, 31, 5}, Case{1960, 5, 5, 4}}) {
    EXPECT_EQ(MakeDate(c.y, c.m, c.d).weekday, c.weekday) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(Date, RealDates) {
  EXPECT_TRUE(IsRealDate(2000, 2, 29));
  EXPECT_FALSE(IsRealDate(1900, 2, 29));
  EXPECT_FALSE(IsRealDate(1993, 4, 31));
  // IsLeapYear(0) is true, yet year 0 is no real date: only years 1 to 9999 pass.
  EXPECT_FALSE(IsRealDate(0, 1, 1));
  EXPECT_FALSE(IsRealDate(10000, 1, 1));
  EXPECT_FALSE(IsRealDate(1993, 13, 1));
  EXPECT_FALSE(IsRealDate(1993, 1, 0));
}

TEST(Date, NextDayRollsOverMonthsYearsAndLeapDays) {
  struct Case {
    Date from, to;
  };
  for (const Case& c :
       {Case{MakeDate(1999, 12, 31), MakeDate(2000, 1, 1)}, Case{MakeDate(2000, 2, 28), MakeDate(2000, 2, 29)},
        Case{MakeDate(1900, 2, 28), MakeDate(1900, 3, 1)}, Case{MakeDate(1993, 6, 30), MakeDate(1993, 7, 1)}}) {
    const Date next = NextDay(c.from);
    // The weekday is compared too, so NextDay must advance it and not only the calendar fields.
    EXPECT_EQ(std::tuple(next.year, next.month, next.day, next.weekday),
              std::tuple(c.to.year, c.to.month, c.to.day, c.to.weekday))
        << c.from.year << "-" << c.from.month << "-" << c.from.day;
  }
}

TEST(Date, DayNumbersAndAddDaysAgreeWithTheStandardCalendar) {
  using namespace std::chrono;
  // A fixed seed makes every run draw the same 20000 dates, so a failure repeats with the same
  // date in its message.
  std::mt19937 rng(20261212);
  for (int i = 0; i < 20000; ++i) {
    const int y = 1 + static_cast<int>(rng() % 9999);
    const int m = 1 + static_cast<int>(rng() % 12);
    // The day is drawn below MonthLength for that month and year, so every drawn date is real.
    const int d = 1 + static_cast<int>(rng() % static_cast<unsigned>(MonthLength(m, y)));
    const sys_days std_day = year_month_day{year{y}, month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
    // DayNumber must equal the sys_days count. This puts 1970-01-01 at 0 and earlier dates below
    // zero.
    ASSERT_EQ(DayNumber(y, m, d), std_day.time_since_epoch().count()) << y << "-" << m << "-" << d;
    // rng() % 7321 gives 0 to 7320, so step runs from -3660 to 3660: about ten years either way.
    const int64_t step = static_cast<int64_t>(rng() % 7321) - 3660;
    const Date moved = AddDays(MakeDate(y, m, d), step);
    const year_month_day want{std_day + days{step}};
    // c_encoding also numbers Sunday as 0, matching Date::weekday.
    ASSERT_EQ(std::tuple(moved.year, moved.month, moved.day, moved.weekday),
              std::tuple(static_cast<int>(want.year()), static_cast<int>(static_cast<unsigned>(want.month())),
                         static_cast<int>(static_cast<unsigned>(want.day())),
                         static_cast<int>(weekday{sys_days{want}}.c_encoding())))
        << y << "-" << m << "-" << d << " + " << step;
  }
}

}  // namespace
}  // namespace qv
