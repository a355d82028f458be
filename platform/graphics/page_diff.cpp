// SPDX-License-Identifier: MIT
#include "platform/graphics/page_diff.h"

#include <algorithm>
#include <cstring>

namespace qv {

// True when at least one row is marked as looking different.
bool PageChanges::Any() const { return std::find(rows.begin(), rows.end(), true) != rows.end(); }

std::vector<RowRun> PageChanges::Runs() const {
  std::vector<RowRun> runs;
  int start = -1;
  // The loop runs one step past the last row so that a run reaching the bottom is still closed:
  // with rows 348 and 349 marked, y = 350 counts as unchanged and pushes {348, 350}.
  for (int y = 0; y <= kScreenHeight; ++y) {
    const bool changed = y < kScreenHeight && rows[static_cast<size_t>(y)];
    if (changed && start < 0) start = y;
    if (!changed && start >= 0) {
      runs.push_back({start, y});
      start = -1;
    }
  }
  return runs;
}

uint16_t ColoursIn(const uint8_t* pixels, int count) {
  uint16_t mask = 0;
  // Sets bit (index & 15) for each pixel; pixels 0, 3, 3 give 0x0009.
  for (int x = 0; x < count; ++x) mask = static_cast<uint16_t>(mask | (1u << (pixels[x] & 15)));
  return mask;
}

PageDiff::PageDiff() : shown_(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0) {}

PageChanges PageDiff::Take(const uint8_t* pixels, const Palette& palette) {
  PageChanges c;
  // The first Take, or the first after Forget, marks every palette entry as recoloured and every
  // row across its full width.
  c.everything = !have_shown_;
  for (size_t i = 0; i < palette.size(); ++i) {
    if (palette[i] != shown_palette_[i]) c.recoloured = static_cast<uint16_t>(c.recoloured | (1u << i));
  }
  if (c.everything) c.recoloured = 0xFFFF;
  for (int y = 0; y < kScreenHeight; ++y) {
    const auto row = static_cast<size_t>(y);
    const size_t at = row * kScreenWidth;
    const uint8_t* now = pixels + at;
    uint8_t* before = shown_.data() + at;
    // x0 = width and x1 = -1 mean the row is unmarked; the x1 >= 0 test below relies on this.
    int x0 = kScreenWidth, x1 = -1;
    if (c.everything) {
      x0 = 0;
      x1 = kScreenWidth - 1;
      row_colours_[row] = ColoursIn(now, kScreenWidth);
    } else if (std::memcmp(now, before, kScreenWidth) != 0) {
      // memcmp found a difference, so both scans stop inside the row: a lands on the first
      // differing column and b on the last.
      int a = 0, b = kScreenWidth - 1;
      while (now[a] == before[a]) ++a;
      while (now[b] == before[b]) --b;
      x0 = a;
      x1 = b;
      // The row's colour set is recomputed only when its pixels change, so it always describes the
      // row held in shown_.
      row_colours_[row] = ColoursIn(now, kScreenWidth);
      c.pixels_changed = true;
    }
    // A row whose pixels did not change still looks different if it uses a recoloured entry, so
    // its span widens to cover those pixels; if entry 4 changed and appears at columns 10..20, x0
    // = 10 and x1 = 20.
    if (!c.everything && (row_colours_[row] & c.recoloured) != 0) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (c.recoloured & (1u << (now[x] & 15))) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
        }
      }
    }
    if (x1 >= 0) {
      c.rows[row] = true;
      c.x0[row] = static_cast<int16_t>(x0);
      c.x1[row] = static_cast<int16_t>(x1);
      // Only marked rows are copied, since unmarked rows already equal what was shown.
      std::memcpy(before, now, kScreenWidth);
    }
  }
  if (c.everything) c.pixels_changed = true;
  shown_palette_ = palette;
  have_shown_ = true;
  return c;
}

}  // namespace qv
