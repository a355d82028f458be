// SPDX-License-Identifier: MIT
// Rounding to the nearest, halves away from zero, as every percentage and
// figure of the programs is rounded.
#include "common/round.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace qv {
namespace {

TEST(Round, HalvesGoAwayFromZero) {
  const std::pair<double, int32_t> cases[] = {
      {12.5, 13}, {37.5, 38}, {-12.5, -13}, {-87.5, -88}, {12.49, 12}, {-12.49, -12}, {0.5, 1}, {-0.5, -1}, {0.0, 0},
  };
  for (const auto& [value, rounded] : cases) EXPECT_EQ(RoundHalfAway(value), rounded) << value;
}

}  // namespace
}  // namespace qv
