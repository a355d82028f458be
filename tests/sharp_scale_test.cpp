// SPDX-License-Identifier: MIT
// The window's scaler: hard pixel edges, blending only across boundaries.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "platform/graphics/sharp_scale.h"

namespace qv {
namespace {

constexpr uint32_t kColours[16] = {0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA,
                                   0xFFAA5500, 0xFFAAAAAA, 0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
                                   0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};

std::vector<uint32_t> Scaled(const std::vector<uint8_t>& src, int w, int h, int out_w, int out_h) {
  SharpScaler s;
  s.Resize(w, h, out_w, out_h);
  std::vector<uint32_t> out(static_cast<size_t>(out_w * out_h));
  s.Scale(src.data(), kColours, out.data(), out_w);
  return out;
}

TEST(SharpScale, WholeFactorsRepeatPixelsWithoutBlending) {
  // A 4 x 2 checkerboard doubled and tripled.
  const std::vector<uint8_t> src = {1, 14, 1, 14, 14, 1, 14, 1};
  for (int f : {1, 2, 3}) {
    const std::vector<uint32_t> out = Scaled(src, 4, 2, 4 * f, 2 * f);
    for (int y = 0; y < 2 * f; ++y) {
      for (int x = 0; x < 4 * f; ++x) {
        EXPECT_EQ(out[static_cast<size_t>(y * 4 * f + x)], kColours[src[static_cast<size_t>((y / f) * 4 + x / f)]])
            << "factor " << f << " at " << x << "," << y;
      }
    }
  }
}

TEST(SharpScale, FractionalRowsStayHardAwayFromBoundaries) {
  // 350 rows on 480 lines, as in the default window: alternating bands of
  // 10 rows give pure colours inside each band and a blend only on the one
  // output line that straddles a band edge.
  const int w = 2, h = 350;
  std::vector<uint8_t> src(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    src[static_cast<size_t>(y * w)] = src[static_cast<size_t>(y * w + 1)] = (y / 10) % 2 ? 15 : 0;
  const std::vector<uint32_t> out = Scaled(src, w, h, w, 480);
  int blended = 0;
  for (int y = 0; y < 480; ++y) {
    const uint32_t c = out[static_cast<size_t>(y * w)];
    if (c != kColours[0] && c != kColours[15]) ++blended;
  }
  EXPECT_LE(blended, 35);  // at most one line per band edge (34 edges)
  EXPECT_GT(blended, 0);
}

TEST(SharpScale, UniformPictureStaysUniformAtAnySize) {
  const std::vector<uint8_t> src(640 * 350, 9);
  for (auto [ow, oh] : {std::pair{640, 480}, {1000, 750}, {333, 250}}) {
    const std::vector<uint32_t> out = Scaled(src, 640, 350, ow, oh);
    EXPECT_EQ(std::set<uint32_t>(out.begin(), out.end()), std::set<uint32_t>{kColours[9]}) << ow << "x" << oh;
  }
}

}  // namespace
}  // namespace qv
