// SPDX-License-Identifier: MIT
#pragma once
// Enlarges the 640 x 350 indexed picture to any window size with hard pixel
// edges: every output pixel takes its source pixel's colour, and only the
// pixels that straddle a source boundary blend the two neighbours. Rows stay
// even at fractional factors (350 rows on 480 lines) without the blur of
// plain bilinear scaling. Works on the CPU so that a palette change costs one
// pass over the output and a single unscaled copy to the screen.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

class SharpScaler {
 public:
  // Prepares the mapping from a src_w x src_h picture to out_w x out_h.
  void Resize(int src_w, int src_h, int out_w, int out_h);
  int OutWidth() const { return static_cast<int>(cols_.size()); }
  int OutHeight() const { return static_cast<int>(rows_.size()); }
  // Writes the picture, its colour indices turned into `colours` (0xAARRGGBB),
  // into `out` with `pitch` pixels a row.
  void Scale(const uint8_t* src, const uint32_t colours[16], uint32_t* out, int pitch) const;
  // The same for output row `y` alone.
  void ScaleRow(const uint8_t* src, const uint32_t colours[16], uint32_t* out, int y) const;
  // For output row `y`, the colour index of the source pixel nearest to each
  // output pixel: the one it mostly shows.
  void NearestRow(const uint8_t* src, uint8_t* out, int y) const;
  // The source rows output row `y` is made from.
  int FirstSourceRow(int y) const { return static_cast<int>(rows_[static_cast<size_t>(y)].first / src_w_); }
  int SecondSourceRow(int y) const { return static_cast<int>(rows_[static_cast<size_t>(y)].second / src_w_); }

 private:
  struct Tap {
    uint32_t first = 0;   // source index (column, or row offset in pixels)
    uint32_t second = 0;  // the neighbour it blends with
    uint32_t weight = 0;  // of the neighbour, 0..256
  };
  static std::vector<Tap> Axis(int src, int out, uint32_t stride);
  std::vector<Tap> cols_;
  std::vector<Tap> rows_;
  uint32_t src_w_ = 1;
};

}  // namespace qv
