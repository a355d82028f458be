// SPDX-License-Identifier: MIT
#include "chart/core/text_layout.h"

#include <algorithm>
#include <cstdlib>

#include "common/round.h"

namespace qv {

int TextBarHalves(int percent) {
  if (percent == 0) return 0;
  // With 5 rows there are 10 half rows per 100 percent. So 34 gives 3.4, which rounds to 3. A
  // percentage of 3 gives 0.3, which rounds to 0 and is lifted to 1 by the clamp. A percentage of
  // 150 gives 15, which is capped at 10.
  const int halves = RoundHalfAway(std::abs(percent) * (2.0 * kTextBarRows) / 100.0);
  return std::clamp(halves, 1, 2 * kTextBarRows);
}

int TextBarLabelRow(int percent, int zero_row) {
  if (percent == 0) return zero_row;
  const int whole = TextBarHalves(percent) / 2;
  // Seven halves give 3 whole rows and a distance of 2, the middle row. A single half row has 0
  // whole rows, so the label goes 2 rows out, beyond the tip.
  const int distance = whole == 0 ? 2 : (whole + 1) / 2;
  return percent > 0 ? zero_row - distance : zero_row + distance;
}

int TextReadingFirstRow(const Reading& reading, int top, int rows) {
  // With 9 rows and six lines in use, the slack is 3. Integer division gives 1 row above and
  // leaves 2 below. A reading longer than `rows` starts at `top`.
  return top + std::max(rows - reading.LinesInUse(), 0) / 2;
}

int CentredColumn(int left, int right, int width) { return left + (right - left + 1 - width) / 2; }

std::string_view TrimRight(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace qv
