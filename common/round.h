// SPDX-License-Identifier: MIT
#pragma once
// Real values become whole numbers by rounding to the nearest, halves away
// from zero (12.5 gives 13, -12.5 gives -13).
#include <cmath>
#include <cstdint>

namespace qv {

inline int32_t RoundHalfAway(double value) { return static_cast<int32_t>(std::lround(value)); }

}  // namespace qv
