// SPDX-License-Identifier: MIT
#pragma once
// The driver and stroked-font images the graphics device registers: checked
// and read into glyphs of pen strokes.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/graphics/bgi_image.h"

namespace qv {

struct StrokeGlyph {
  int left = 0, right = 0;
  std::vector<std::pair<int8_t, int8_t>> points;  // (-128, 0) lifts the pen
};

struct StrokeFont {
  bool loaded = false;
  int first = 32;
  double scale_x = 1, scale_y = 1;  // size 4
  // Rows in font units: the text's top (the text height is measured from it
  // to the baseline) and the baseline.
  int top = -16, baseline = 9;
  std::vector<StrokeGlyph> glyphs;
};

// Checks a font image and reads it; returns the font number or a negative
// graphics error.
int ParseFont(const void* image, size_t size, StrokeFont& font);

// Checks a driver image; returns the driver number or a negative graphics
// error.
int ParseDriver(const void* image, size_t size);

// The image of a font held inside the programs.
BgiImage BuiltInFont(int font);

}  // namespace qv
