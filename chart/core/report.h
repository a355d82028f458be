// SPDX-License-Identifier: MIT
#pragma once
// The day's chart as text for people and as JSON for scripts. Names and
// stored fields are code page 437 bytes and come out as UTF-8.
#include <string>

#include "chart/core/chart_data.h"

namespace qv {

// A stored name for text people read: the zero filler a length byte may
// count is shown as blanks, never as raw NUL bytes.
std::string NameForTerminal(std::string name);

// A cycle's line of the readable report: "Physical       -50  - LOW -".
std::string CycleRow(const ChartData& data, int cycle);

// Readable text, one item a line, ending with a line end.
std::string FormatReport(const ChartData& data);

// One JSON object (pretty-printed, ending with a line end) with the keys
// name, birth, today, days_alive, cycles, state_code, reading, date_line,
// birth_date_line, age_days_line, age_years_line, sign_line.
std::string FormatJson(const ChartData& data);

}  // namespace qv
