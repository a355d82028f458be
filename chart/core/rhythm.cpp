// SPDX-License-Identifier: MIT
#include "chart/core/rhythm.h"

#include <cmath>

namespace qv {

int CyclePosition(int32_t days_alive, const CycleShape& shape) {
  // In C++ the % operator keeps the sign of days_alive. A date before birth gives a negative
  // remainder, and adding the length maps it into range: -1 with length 23 becomes 22.
  const int32_t r = days_alive % shape.length;
  return static_cast<int>(r < 0 ? r + shape.length : r);
}

// For physical (zero 11, plus_fold 5, step 20): position 3 gives 60, and position 8 folds back to
// 11 - 8 = 3, also 60. On the minus side, position 14 gives 14 - 11 = 3, then -3 x 100/6 = -50.
// Position 20 gives 23 - 20 = 3, also -50.
int16_t RhythmPercent(const CycleShape& shape, int position) {
  if (position == 0 || position == shape.zero) return 0;
  double value = 0.0;
  if (position < shape.zero) {
    const int fold = position <= shape.plus_fold ? position : shape.zero - position;
    value = fold * shape.plus_step;
  } else {
    const int fold = position <= shape.minus_fold ? position - shape.zero : shape.length - position;
    value = -(fold * shape.minus_step);
  }
  return static_cast<int16_t>(RoundHalfAway(value));
}

char RhythmState(int percent) { return percent > 0 ? 'P' : percent == 0 ? 'C' : 'M'; }

Rhythms ComputeRhythms(int32_t days_alive) {
  Rhythms r;
  for (int c = 0; c < kCycles; ++c) {
    const CycleShape& shape = kCycleShapes[c];
    r.position[c] = CyclePosition(days_alive, shape);
    r.percent[c] = RhythmPercent(shape, r.position[c]);
    r.state[c] = RhythmState(r.percent[c]);
  }
  // The code joins the three state letters in cycle order, which is the order kTable in the
  // reading file looks them up.
  r.code = std::string{r.state[0], r.state[1], r.state[2]};
  return r;
}

}  // namespace qv
