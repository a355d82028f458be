// SPDX-License-Identifier: MIT
#pragma once
// Pictures of a graphics page: 640 x 350 colour indices with their palette,
// as the bytes of an indexed-colour PNG file.
#include <cstdint>
#include <string>

#include "platform/graphics/display.h"

namespace qv {

// The PNG file's bytes; empty on failure, with a readable reason in `error`
// when given. Writing the bytes to a file is the file layer's job.
std::string EncodePng(const uint8_t* pixels, const Palette& palette, std::string* error);

// The same for a true-colour picture with transparency: `rgba` holds width *
// height pixels of four bytes (red, green, blue, alpha), row by row.
std::string EncodePngRgba(int width, int height, const uint8_t* rgba, std::string* error);

// The same for an opaque true-colour picture: `rgb` holds width * height
// pixels of three bytes (red, green, blue), row by row.
std::string EncodePngRgb(int width, int height, const uint8_t* rgb, std::string* error);

}  // namespace qv
