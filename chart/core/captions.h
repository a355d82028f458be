// SPDX-License-Identifier: MIT
#pragma once
// Chart captions: per-cycle labels, markers and colours, the date lines,
// the age lines and the sign line.
#include <cstdint>
#include <string>
#include <string_view>

#include "chart/core/chart_data.h"

namespace qv {

inline constexpr std::size_t kDateLineMax = 20;
inline constexpr std::size_t kWeekdayNameMax = 10;

// Label, marker and fill, edge and ink colours for 'P', 'C' or 'M'.
CycleCaption StateCaption(char state);

// Month name, " ", day, ",  ", year, cut to 20 characters: "March 7,  1994".
std::string DateLine(int month, std::string_view day, std::string_view year);

// "Age in days = 12,089" (commas after every three digits up to 999,999,999).
std::string AgeDaysLine(int32_t days_alive);
// The days' digits alone, grouped by commas as in that line.
std::string GroupedDays(int32_t days_alive);
// "Age in years = 33.10": days alive in years of 365.25 days, two decimals.
std::string AgeYearsLine(int32_t days_alive);
// "Capricorn" .. "Sagittarius" for a birth month 1..12 and day.
std::string_view SignName(int month, int day);
std::string SignLine(int month, int day);

Captions PrepareCaptions(const BirthRecord& person, const Day& day, const Rhythms& rhythms);

}  // namespace qv
