#pragma once
// Pictures of a graphics page: 640 x 350 colour indices with their palette,
// written as a PNG file.
#include <cstdint>
#include <string>

#include "platform/display.h"

namespace qv {

// Writes an indexed-colour PNG. On failure returns false and, when `error` is
// given, a readable reason.
bool WritePng(const std::string& path, const uint8_t* pixels, const Palette& palette, std::string* error);

}  // namespace qv

namespace qv {

// Writes a true-colour picture with transparency: `rgba` holds width *
// height pixels of four bytes (red, green, blue, alpha), row by row.
bool WritePngRgba(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error);

}  // namespace qv
