// SPDX-License-Identifier: MIT
#pragma once
// The day's chart as an 80 x 25 text screen: what that screen computes from
// the day's values (bar heights in half rows, where a bar's label and the
// reading go, centring). Columns and rows count from 1.
#include <string_view>

#include "chart/core/chart_data.h"

namespace qv {

// Whole rows a bar may take above the zero row, and below it.
inline constexpr int kTextBarRows = 5;

// A bar's length in half rows, 0 .. 2 * kTextBarRows: ten percent a half
// row, rounded halves away from zero; any percentage other than 0 shows at
// least half a row.
int TextBarHalves(int percent);

// The row of a bar's label: the zero row for 0; else the middle one of the
// bar's whole rows (the one nearer the zero row of two), or, for a bar of
// half a row, the row beyond its tip. Above the zero row for a positive
// percentage, below it for a negative one.
int TextBarLabelRow(int percent, int zero_row);

// The first row of the reading in `rows` rows from `top`: the lines in use
// (four to six; lines 5 and 6 may be a single blank) are centred, an odd
// row of slack going below them.
int TextReadingFirstRow(const Reading& reading, int top, int rows);

// The left column of a text `width` wide centred in columns left .. right
// (half a column of slack goes to the right).
int CentredColumn(int left, int right, int width);

// The text without the blanks that pad it on the right.
std::string_view TrimRight(std::string_view text);

}  // namespace qv
