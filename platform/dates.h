#pragma once
// Dates of the proleptic Gregorian calendar: leap years, month lengths and
// weekdays, shared by the clocks and the chart's calendar.
#include "platform/clock.h"

namespace qv {

bool IsLeapYear(int year);
// Days of `month` (1..12) in `year`.
int MonthLength(int month, int year);
// True for a real date of the years 1..9999.
bool IsRealDate(int year, int month, int day);
// The date with its weekday.
Date MakeDate(int year, int month, int day);
// The day after `date`, weekday included.
Date NextDay(const Date& date);

}  // namespace qv
