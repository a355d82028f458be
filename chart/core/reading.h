// SPDX-License-Identifier: MIT
#pragma once
// The 27 daily readings, one for each state code.
#include <cstddef>
#include <string_view>

#include "chart/core/chart_data.h"

namespace qv {

// The reading for a state code such as "MMP": four to six lines of text
// with their trailing blanks; lines 5 and 6 are a single blank when the
// reading is shorter. An unknown code gives empty lines 1..4.
Reading ChooseReading(std::string_view code);

// How many different lines the readings use between them.
std::size_t DistinctReadingLines();

}  // namespace qv
