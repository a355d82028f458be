// SPDX-License-Identifier: MIT
#pragma once
// The chart program's text-mode screens: the box shown when the record file
// is missing, and the two exit lines written last.
#include <string_view>

#include "platform/console/console.h"

namespace qv {

// Rows 2 to 8: light red bars of full blocks on rows 2 and 8, the two
// yellow-on-red message rows 4 and 6. The cursor ends at (1, 8) in the
// normal attribute.
void ShowMissingRecordBox(Console& console);

// Moves the cursor one row down (same column), then writes each line with a
// line end in the current attribute.
void WriteEndLines(Console& console, std::string_view line1, std::string_view line2);

// The whole missing-record path: the box, one key (only the first code of a
// two-code key is read), the two empty end lines. Gives the exit code, 0.
int RunMissingRecordPath(Console& console);

}  // namespace qv
