// SPDX-License-Identifier: MIT
#pragma once
// Rhythm values: the stepped-triangle percentage of each cycle, its state
// letter and the three-letter state code.
#include <array>
#include <cstdint>
#include <string_view>

#include "chart/core/chart_data.h"
#include "common/round.h"

namespace qv {

struct CycleShape {
  std::string_view name;   // "physical", "emotional", "intellectual"
  std::string_view title;  // "Physical", ...: the name as a caption
  int length;              // days
  int zero;                // zero-crossing position
  int plus_fold;           // plus-half positions above this count back
  double plus_step;
  int minus_fold;  // minus-half positions above this count back
  double minus_step;
};

inline constexpr std::array<CycleShape, kCycles> kCycleShapes = {{
    {"physical", "Physical", 23, 11, 5, 20.0, 17, 100.0 / 6.0},
    {"emotional", "Emotional", 28, 14, 7, 100.0 / 7.0, 21, 100.0 / 7.0},
    {"intellectual", "Intellectual", 33, 16, 8, 12.5, 24, 12.5},
}};

// Each cycle's letter, in the state code's order: the curves' ends, the text
// chart's markers and the reports' critical marks name the cycles by them.
inline constexpr std::array<char, kCycles> kCycleLetters{'P', 'E', 'I'};

// days_alive modulo the cycle length (0 .. length - 1).
int CyclePosition(int32_t days_alive, const CycleShape& shape);
// Percentage -100 .. 100 at a position of the cycle.
int16_t RhythmPercent(const CycleShape& shape, int position);
// 'P' above zero, 'C' at zero, 'M' below.
char RhythmState(int percent);

Rhythms ComputeRhythms(int32_t days_alive);

}  // namespace qv
