// SPDX-License-Identifier: MIT
#pragma once
// The chart's computing half in one call: record text and today's date in,
// everything the chart shows out, or the lines and exit code of a failure.
#include <string>
#include <string_view>
#include <vector>

#include "chart/core/calendar.h"
#include "chart/core/chart_data.h"
#include "common/date.h"

namespace qv {

inline constexpr const char* kErrorStatLine = "ErrorStat = TRUE --- LINE 160";
inline constexpr const char* kBirthAfterTodayLine =
    "The birth date in QV_CYC.CFG lies after today's date; run qvsetup to correct it.";
// The same line for a record file of another name.
std::string BirthAfterTodayLine(std::string_view file);

struct ChartOutcome {
  bool ok = false;
  ChartData data;
  std::vector<std::string> failure_lines;  // written as lines, in order
  int exit_code = 0;
};

// True when the birth numbers can be used by the calendar and the captions:
// month 1..12, day 1..31, year 0 or later.
bool BirthNumbersUsable(const BirthRecord& person);

// Split, calendar, rhythms, reading and captions. Failures: a field that
// does not convert or an impossible birth number gives an empty line and
// the ErrorStat line, exit code 1; a birth date after today gives one line,
// exit code 1. `file` is the record file's name, for the messages.
ChartOutcome ComputeChartFromRecord(std::string_view record_text, const Date& today,
                                    std::string_view file = "QV_CYC.CFG");

}  // namespace qv
