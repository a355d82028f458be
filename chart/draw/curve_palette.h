// SPDX-License-Identifier: MIT
#pragma once
// The colours of the outlook's three curves. The standard palette draws
// them in the page's own red, green and blue; the palette for colour-blind
// eyes in red, lime and violet, chosen from the EGA's 64 colours so that
// every two of them stay far apart for eyes that tell red from green
// poorly (protanopia, deuteranopia) or blue from yellow (tritanopia). The
// figures, and how they are measured, are in docs/outlook.md; the test
// that measures them is tests/curve_palette_test.cpp.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "chart/core/chart_data.h"

namespace qv {

enum class CurvePalette { kStandard, kColourBlind };

// Each cycle's palette entry and the EGA value (0..63) the entry is set to
// while the outlook is shown. The standard palette uses entries 4, 2 and 1
// as they are; the one for colour-blind eyes keeps red in entry 4 and sets
// entries 5 and 6, which nothing else on the outlook page or in the intro
// uses.
struct CurveColours {
  std::array<int, kCycles> entries;
  std::array<uint8_t, kCycles> values;
};
const CurveColours& CurveColoursOf(CurvePalette palette);

// The palette's name on the command line and in the web page's address:
// "standard" or "colour-blind" ("color-blind" is taken too).
std::optional<CurvePalette> CurvePaletteNamed(std::string_view name);
inline constexpr std::string_view kCurvePaletteChoices = "standard or colour-blind";

}  // namespace qv
