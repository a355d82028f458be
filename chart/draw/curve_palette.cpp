// SPDX-License-Identifier: MIT
#include "chart/draw/curve_palette.h"

namespace qv {

namespace {

// Physical red, emotional green, intellectual blue: the page's own.
constexpr CurveColours kStandard{{4, 2, 1}, {4, 2, 1}};
// Red (#AA0000), lime (#AAFF00) and violet blue (#5500FF): the hues of the
// standard curves, turned apart where those eyes would see them alike.
constexpr CurveColours kColourBlind{{4, 5, 6}, {4, 22, 41}};

struct PaletteName {
  std::string_view name;
  CurvePalette palette;
};
constexpr PaletteName kNames[] = {
    {"standard", CurvePalette::kStandard},
    {"colour-blind", CurvePalette::kColourBlind},
    {"color-blind", CurvePalette::kColourBlind},
};

}  // namespace

const CurveColours& CurveColoursOf(CurvePalette palette) {
  return palette == CurvePalette::kColourBlind ? kColourBlind : kStandard;
}

std::optional<CurvePalette> CurvePaletteNamed(std::string_view name) {
  for (const PaletteName& n : kNames) {
    if (n.name == name) return n.palette;
  }
  return std::nullopt;
}

}  // namespace qv
