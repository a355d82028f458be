// SPDX-License-Identifier: MIT
#include "platform/graphics/sharp_scale.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Blends a toward b by w/256. Red and blue share one multiply under the 0xFF00FF mask because each
// product fits in its own 16 bits; alpha is forced opaque. Red 0xFF0000 mixed with black at w = 64
// gives 0xBF0000.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
  if (w == 0 || a == b) return a;
  if (w >= 256) return b;
  const uint32_t rb = ((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8;
  const uint32_t g = ((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w) >> 8;
  return 0xFF000000u | (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

}  // namespace

// For each output pixel, this gives two neighbouring source indices multiplied by stride and the
// weight of the second.
std::vector<SharpScaler::Tap> SharpScaler::Axis(int src, int out, uint32_t stride) {
  std::vector<Tap> taps(static_cast<size_t>(std::max(out, 0)));
  const double scale = static_cast<double>(out) / src;
  for (int o = 0; o < out; ++o) {
    // Centre of the output pixel in source pixels, then how far it lies
    // past the middle of its source pixel, sharpened by the scale so that
    // only a one-output-pixel band at each boundary blends.
    const double u = (o + 0.5) / scale - 0.5;
    const double base = std::floor(u);
    double f = u - base;
    // At scale 2, o = 1 gives u = 0.25, and f becomes (0.25 - 0.5) * 2 + 0.5 = 0, so it shows
    // source pixel 0 alone; o = 2 gives f = 0.75, which becomes 1, so it shows pixel 1 alone. At
    // integer factors nothing blends.
    if (scale > 1) f = std::clamp((f - 0.5) * scale + 0.5, 0.0, 1.0);
    // At the edges u can fall outside the picture (o = 0 at scale 2 gives u = -0.25), so both
    // indices clamp to the same pixel and the weight is then zeroed.
    const int i0 = std::clamp(static_cast<int>(base), 0, src - 1);
    const int i1 = std::clamp(static_cast<int>(base) + 1, 0, src - 1);
    Tap& t = taps[static_cast<size_t>(o)];
    t.first = static_cast<uint32_t>(i0) * stride;
    t.second = static_cast<uint32_t>(i1) * stride;
    t.weight = static_cast<uint32_t>(std::lround(f * 256));
    // A zero weight tells ScaleRow to skip mixing.
    if (t.first == t.second) t.weight = 0;
  }
  return taps;
}

void SharpScaler::Resize(int src_w, int src_h, int out_w, int out_h) {
  src_w_ = static_cast<uint32_t>(std::max(src_w, 1));
  cols_ = Axis(src_w, out_w, 1);
  // Row taps use stride src_w, so they are pixel offsets of row starts; src_w_ turns them back
  // into row numbers.
  rows_ = Axis(src_h, out_h, static_cast<uint32_t>(src_w));
}

void SharpScaler::ScaleRow(const uint8_t* src, const uint32_t colours[16], uint32_t* out, int y) const {
  const Tap& r = rows_[static_cast<size_t>(y)];
  const uint8_t* a = src + r.first;
  const uint8_t* b = src + r.second;
  const size_t n = cols_.size();
  // Fast path for an output row taken from one source row: only the columns blend.
  if (r.weight == 0) {
    for (size_t x = 0; x < n; ++x) {
      const Tap& c = cols_[x];
      const uint32_t first = colours[a[c.first] & 15];
      out[x] = c.weight == 0 ? first : Mix(first, colours[a[c.second] & 15], c.weight);
    }
    return;
  }
  for (size_t x = 0; x < n; ++x) {
    const Tap& c = cols_[x];
    uint32_t top = colours[a[c.first] & 15];
    uint32_t bottom = colours[b[c.first] & 15];
    if (c.weight != 0) {
      top = Mix(top, colours[a[c.second] & 15], c.weight);
      bottom = Mix(bottom, colours[b[c.second] & 15], c.weight);
    }
    // Columns are blended in both source rows first, then the two results are blended vertically.
    out[x] = Mix(top, bottom, r.weight);
  }
}

void SharpScaler::NearestRow(const uint8_t* src, uint8_t* out, int y) const {
  const Tap& r = rows_[static_cast<size_t>(y)];
  // The nearest neighbour is the tap holding at least half the weight (128 of 256).
  const uint8_t* row = src + (r.weight < 128 ? r.first : r.second);
  for (size_t x = 0; x < cols_.size(); ++x) {
    const Tap& c = cols_[x];
    out[x] = row[c.weight < 128 ? c.first : c.second] & 15;
  }
}

void SharpScaler::Scale(const uint8_t* src, const uint32_t colours[16], uint32_t* out, int pitch) const {
  // pitch counts pixels between output rows and may exceed OutWidth.
  for (int y = 0; y < OutHeight(); ++y, out += pitch) ScaleRow(src, colours, out, y);
}

}  // namespace qv
