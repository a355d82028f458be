// SPDX-License-Identifier: MIT
#include "chart/core/calendar.h"

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

#include <chrono>
#include <random>

namespace qv {
namespace {

// Sets only month, day and year, narrowed to int16_t. The years used in these tests (0..9999) fit.
BirthRecord Born(int month, int day, int year) {
  BirthRecord p;
  p.month = static_cast<int16_t>(month);
  p.day = static_cast<int16_t>(day);
  p.year = static_cast<int16_t>(year);
  return p;
}

// The birth date (month, day, year), today's date (year, month, day), the expected days alive and
// the expected name of the birth weekday.
struct WorkedExample {
  int bm, bd, by;
  int ty, tm, td;
  int32_t days;
  const char* birth_weekday;
};

// Lets gtest name a failing parameter by its two dates instead of printing raw bytes.
void PrintTo(const WorkedExample& e, std::ostream* os) {
  *os << "born " << e.by << "-" << e.bm << "-" << e.bd << ", today " << e.ty << "-" << e.tm << "-" << e.td;
}

class WorkedExamples : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(WorkedExamples, DaysAliveAndWeekdays) {
  const WorkedExample& e = GetParam();
  const Date today = MakeDate(e.ty, e.tm, e.td);
  const auto day = ComputeCalendar(Born(e.bm, e.bd, e.by), today);
  ASSERT_TRUE(day);
  EXPECT_EQ(day->days_alive, e.days);
  EXPECT_EQ(day->birth_weekday_name, e.birth_weekday);
  EXPECT_EQ(day->weekday_name, WeekdayName(today.weekday));
  // The day and year texts are today's numbers in plain decimal: a td of 1 gives "1", not "01".
  EXPECT_EQ(day->day_text, std::to_string(e.td));
  EXPECT_EQ(day->year_text, std::to_string(e.ty));
}

// Worked counts: 1899-01-01 to 1901-01-01 is 365 + 365 = 730 because 1900 has no 29 February.
// 1999-01-01 to 2001-01-01 is 365 + 366 = 731 because 2000 has one. 1963-02-30 counts as
// 1963-03-02, and the span to 1964-03-02 includes 1964-02-29, giving 366. Year 0 to 9999-12-31 is
// 10000 × 365.2425 − 1 = 3652424 days.
INSTANTIATE_TEST_SUITE_P(Examples, WorkedExamples,
                         ::testing::Values(WorkedExample{3, 15, 1960, 1993, 6, 10, 12140, "Tuesday"},
                                           WorkedExample{2, 10, 1963, 1993, 6, 10, 11078, "Sunday"},
                                           WorkedExample{7, 4, 1950, 1996, 3, 1, 16677, "Tuesday"},
                                           WorkedExample{2, 29, 1964, 2000, 2, 29, 13149, "Saturday"},
                                           WorkedExample{12, 31, 1992, 1993, 1, 1, 1, "Thursday"},
                                           WorkedExample{5, 5, 1960, 1993, 6, 10, 12089, "Thursday"},
                                           // whole years across 1900 (365) and 2000 (366)
                                           WorkedExample{1, 1, 1899, 1901, 1, 1, 730, "Sunday"},
                                           WorkedExample{1, 1, 1999, 2001, 1, 1, 731, "Friday"},
                                           // a day beyond the month's length counts on
                                           WorkedExample{4, 31, 1992, 1993, 5, 1, 365, "Friday"},
                                           WorkedExample{2, 30, 1963, 1964, 3, 2, 366, "Saturday"},
                                           // births in today's year: the true count
                                           WorkedExample{6, 10, 1993, 1993, 6, 10, 0, "Thursday"},
                                           WorkedExample{6, 9, 1993, 1993, 6, 10, 1, "Wednesday"},
                                           WorkedExample{1, 1, 2000, 2000, 12, 31, 365, "Saturday"},
                                           WorkedExample{4, 31, 1993, 1993, 5, 1, 0, "Saturday"},
                                           // far apart: more than 65,535 days
                                           WorkedExample{1, 1, 0, 9999, 12, 31, 3652424, "Saturday"}));

// A day past the month's end counts on from the first of the month. April has 30 days, so 31 April
// is 1 May. February 1963 has 28, so 30 February is 2 March.
TEST(Calendar, ThirtyFirstOfAprilCountsLikeFirstOfMay) {
  const Date today = MakeDate(2020, 8, 15);
  EXPECT_EQ(CountDaysAlive(4, 31, 1980, today), CountDaysAlive(5, 1, 1980, today));
  EXPECT_EQ(CountDaysAlive(2, 30, 1963, today), CountDaysAlive(3, 2, 1963, today));
}

// A birth after today is refused even when it comes from an overlong day: 31 June 1993 counts as 1
// July, which is after 30 June.
TEST(Calendar, BirthAfterTodayIsRefused) {
  const Date today = MakeDate(1993, 6, 10);
  EXPECT_FALSE(ComputeCalendar(Born(6, 11, 1993), today));
  EXPECT_FALSE(ComputeCalendar(Born(1, 1, 1994), today));
  EXPECT_FALSE(ComputeCalendar(Born(6, 31, 1993), MakeDate(1993, 6, 30)));  // like 1 July
  EXPECT_TRUE(ComputeCalendar(Born(6, 10, 1993), today));
}

// Day count and weekday from the standard calendar, independent of the
// step-by-step count. A day beyond the month's length counts from the first
// of the month on, just as the count does.
TEST(Calendar, AgreesWithDayNumberDifferenceOnRandomDates) {
  using namespace std::chrono;
  // A fixed seed makes every run draw the same dates, so a failure can be repeated.
  std::mt19937 rng(20260612);
  std::uniform_int_distribution<int> year(0, 9999), month(1, 12), day(1, 31);
  int checked = 0, refused = 0;
  for (int i = 0; i < 20000; ++i) {
    // Today's year stays at 1 or above, while a birth year may be 0.
    const int ty = std::max(1, year(rng));
    const int tm = month(rng);
    // Today is always a real date within the month's length, while the birth day below may be
    // anything from 1 to 31 in any month.
    const int td = 1 + static_cast<int>(rng() % static_cast<unsigned>(MonthLength(tm, ty)));
    // Half the births near today, to cover today's year and the year before.
    const int by = i % 2 ? year(rng) : std::max(0, ty - static_cast<int>(rng() % 3));
    const int bm = month(rng), bd = day(rng);
    const sys_days t = year_month_day{std::chrono::year{ty}, std::chrono::month(tm), std::chrono::day(td)};
    // The birth is built as the first of the month plus bd − 1 days. For example, 1963-02-30
    // becomes 1963-03-02, the same rule the count follows.
    const sys_days b = sys_days{std::chrono::year{by} / std::chrono::month(bm) / 1} + days{bd - 1};
    const auto expected = (t - b).count();
    const auto got = ComputeCalendar(Born(bm, bd, by), MakeDate(ty, tm, td));
    // A negative difference means a birth after today, which ComputeCalendar must refuse.
    if (expected < 0) {
      EXPECT_FALSE(got) << by << "-" << bm << "-" << bd << " / " << ty << "-" << tm << "-" << td;
      ++refused;
      continue;
    }
    ASSERT_TRUE(got) << by << "-" << bm << "-" << bd << " / " << ty << "-" << tm << "-" << td;
    ASSERT_EQ(got->days_alive, expected) << by << "-" << bm << "-" << bd << " / " << ty << "-" << tm << "-" << td;
    // c_encoding numbers weekdays from Sunday as 0, the same numbering birth_weekday is compared
    // in.
    ASSERT_EQ(got->birth_weekday, static_cast<int>(weekday{b}.c_encoding()));
    EXPECT_EQ(MakeDate(ty, tm, td).weekday, static_cast<int>(weekday{t}.c_encoding()));
    ++checked;
  }
  // Both floors make sure the random dates exercise the accepted branch and the refused branch.
  EXPECT_GT(checked, 10000);
  EXPECT_GT(refused, 1000);
}

}  // namespace
}  // namespace qv
