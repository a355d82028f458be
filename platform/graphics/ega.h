// SPDX-License-Identifier: MIT
#pragma once
// The EGA's colours: 6-bit palette values (bits 5..0: red, green, blue at one
// third, then at two thirds intensity) and the 16 values its palette holds
// at start, which the text screen's colours 0..15 show.
#include <array>
#include <cstdint>

namespace qv {

using Palette = std::array<uint8_t, 16>;  // 6-bit EGA values per entry

inline constexpr Palette kDefaultPalette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The 0xRRGGBB colour an EGA palette value shows.
constexpr uint32_t EgaToRgb(uint8_t value) {
  auto level = [value](int low_bit, int high_bit) -> uint32_t {
    return ((value >> high_bit) & 1 ? 0xAAu : 0u) + ((value >> low_bit) & 1 ? 0x55u : 0u);
  };
  return (level(5, 2) << 16) | (level(4, 1) << 8) | level(3, 0);
}

// The 0xRRGGBB of text colour 0..15.
constexpr uint32_t TextColourRgb(int colour) {
  return EgaToRgb(kDefaultPalette[static_cast<std::size_t>(colour & 15)]);
}

}  // namespace qv
