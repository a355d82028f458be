// SPDX-License-Identifier: MIT
#include "platform/graphics/stroke_font.h"

#include <cstring>
#include <utility>

#include "platform/graphics/display.h"

namespace qv {

namespace {

// Fields are read little-endian.
uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Read32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// The image is checked as a whole before any of it is used: a payload size that must match the
// rest of the image exactly, its checksum, then the header ranges. The caller's font is assigned
// only on success.
int ParseFont(const void* image, size_t size, StrokeFont& font) {
  if (image == nullptr || size < kFontHeaderSize) return grInvalidFont;
  const auto* p = static_cast<const unsigned char*>(image);
  if (std::memcmp(p, "QVSF", 4) != 0 || Read16(p + 4) != kBgiImageVersion) return grInvalidFont;
  int count = Read16(p + 6);
  int first = p[8];
  int number = p[9];
  // The scales are fractions; scale_x = 3 with den = 2 gives 1.5.
  int scale_x = Read16(p + 14), scale_y = Read16(p + 16), den = Read16(p + 18);
  auto top = static_cast<int8_t>(p[20]);
  auto baseline = static_cast<int8_t>(p[21]);
  // p[22], the lowest descender, is kept in the image but not needed.
  auto cap_top = static_cast<int8_t>(p[23]);
  uint32_t checksum = Read32(p + 24);
  uint32_t payload_size = Read32(p + 28);
  // size is already at least kFontHeaderSize, so the subtraction cannot wrap.
  if (payload_size != size - kFontHeaderSize) return grInvalidFont;
  const unsigned char* payload = p + kFontHeaderSize;
  if (BgiChecksum(payload, payload_size) != checksum) return grInvalidFont;
  // Every font covers at least the printable ASCII codes 32..126.
  if (number < kTriplexFont || number > kGothicFont || first > 32 || first + count < 127 || first + count > 256 ||
      den == 0 || scale_x == 0 || scale_y == 0 || scale_x > 16 * den || scale_y > 16 * den || top > cap_top ||
      baseline <= cap_top) {
    return grInvalidFont;
  }
  // The glyph table holds six bytes per glyph: left, right, the first point (16 bits) and the
  // number of points (16 bits). The points follow at two bytes each.
  size_t table = static_cast<size_t>(count) * 6;
  if (table > payload_size) return grInvalidFont;
  // An odd trailing byte is dropped by the division.
  size_t total_points = (payload_size - table) / 2;
  StrokeFont f;
  f.first = first;
  f.scale_x = static_cast<double>(scale_x) / den;
  f.scale_y = static_cast<double>(scale_y) / den;
  f.top = top;
  f.baseline = baseline;
  f.glyphs.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const unsigned char* e = payload + 6 * i;
    StrokeGlyph& g = f.glyphs[static_cast<size_t>(i)];
    g.left = static_cast<int8_t>(e[0]);
    g.right = static_cast<int8_t>(e[1]);
    size_t start = Read16(e + 2), n = Read16(e + 4);
    // One glyph whose points run past the payload rejects the whole image: with 100 points, start
    // 95 and n 10 fail.
    if (start + n > total_points || g.right < g.left) return grInvalidFont;
    const unsigned char* pts = payload + table + 2 * start;
    g.points.reserve(n);
    for (size_t k = 0; k < n; ++k) {
      // Points are pairs of signed bytes.
      g.points.emplace_back(static_cast<int8_t>(pts[2 * k]), static_cast<int8_t>(pts[2 * k + 1]));
    }
  }
  f.loaded = true;
  font = std::move(f);
  return number;
}

// Has the same header shape as a font: the tag, the version, the checksum and the payload size,
// then a payload that must begin with "EGAVGA". Every accepted image reports kEGA.
int ParseDriver(const void* image, size_t size) {
  if (image == nullptr || size < kDriverHeaderSize) return grInvalidDriver;
  const auto* p = static_cast<const unsigned char*>(image);
  if (std::memcmp(p, "QVDR", 4) != 0 || Read16(p + 4) != kBgiImageVersion) return grInvalidDriver;
  uint32_t checksum = Read32(p + 8);
  uint32_t payload_size = Read32(p + 12);
  // The 12-byte minimum guarantees the payload covers the six-byte name comparison.
  if (payload_size != size - kDriverHeaderSize || payload_size < 12) return grInvalidDriver;
  const unsigned char* payload = p + kDriverHeaderSize;
  if (BgiChecksum(payload, payload_size) != checksum) return grInvalidDriver;
  if (std::memcmp(payload, "EGAVGA", 6) != 0) return grInvalidDriver;
  return kEGA;
}

BgiImage BuiltInFont(int font) {
  switch (font) {
    case kTriplexFont: return TriplexFontImage();
    case kSmallFont: return SmallFontImage();
    case kSansSerifFont: return SansSerifFontImage();
    // Any number not matched above, including out-of-range ones, gets the Gothic image.
    default: return GothicFontImage();
  }
}

}  // namespace qv
