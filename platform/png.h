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
