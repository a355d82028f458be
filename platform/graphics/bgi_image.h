// SPDX-License-Identifier: MIT
#pragma once
// The driver and stroked-font images held inside the programs, and what the
// graphics device needs to check and read them.
#include <cstddef>
#include <cstdint>

namespace qv {

// Font numbers.
enum : int { kDefaultFont = 0, kTriplexFont = 1, kSmallFont = 2, kSansSerifFont = 3, kGothicFont = 4 };

struct BgiImage {
  const unsigned char* data;
  size_t size;
};

// Made at build time: Triplex, SansSerif and Gothic from the Hershey stroke
// data, Small from our own pixel-grid drawing (platform/graphics/fonts/small_grid.txt).
BgiImage EgaVgaDriverImage();
BgiImage TriplexFontImage();
BgiImage SmallFontImage();
BgiImage SansSerifFontImage();
BgiImage GothicFontImage();

inline constexpr int kBgiImageVersion = 2;
inline constexpr size_t kFontHeaderSize = 32;
inline constexpr size_t kDriverHeaderSize = 16;

// Size-4 (design size) scales from font units to pixels, over kFontScaleDen.
// The Small font is drawn on a pixel grid of two font units per pixel at
// size 4. Gothic's height makes its text height at size 3 exactly 24 pixels.
inline constexpr int kFontScaleDen = 1000;
inline constexpr int kTriplexScaleX = 1350, kTriplexScaleY = 1100;
inline constexpr int kSmallScaleX = 500, kSmallScaleY = 500;
inline constexpr int kSansScaleX = 1000, kSansScaleY = 1000;
inline constexpr int kGothicScaleX = 1650, kGothicScaleY = 1392;

// FNV-1a, 32 bits: the images' payload checksum.
constexpr uint32_t BgiChecksum(const unsigned char* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 16777619u;
  }
  return h;
}

}  // namespace qv
