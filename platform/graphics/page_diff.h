// SPDX-License-Identifier: MIT
#pragma once
// What changed on a graphics page since the picture last shown: the rows
// whose pixels changed, and the rows that hold a colour whose palette entry
// changed (while the heading pulses, only those). Every display that shows
// pages (the window, the pictures in the terminal, the web page's canvas)
// asks this one rule which rows to make again.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/display.h"

namespace qv {

// Rows [first, end) of the page.
struct RowRun {
  int first = 0;
  int end = 0;
  bool operator==(const RowRun&) const = default;
};

struct PageChanges {
  // Rows that look different: their pixels changed, or they hold a colour
  // whose palette value changed. Everything when nothing was shown before.
  std::array<bool, kScreenHeight> rows{};
  // For each row that looks different, the first and last column that do
  // (pixels that changed, and pixels of a changed colour).
  std::array<int16_t, kScreenHeight> x0{};
  std::array<int16_t, kScreenHeight> x1{};
  uint16_t recoloured = 0;      // palette entries whose value changed
  bool pixels_changed = false;  // some pixel changed (not only colours)
  bool everything = false;      // nothing was shown before: all of it

  bool Any() const;
  // The rows that look different as runs of neighbouring rows.
  std::vector<RowRun> Runs() const;
};

// The 16-bit set of colour indices that `count` pixels use.
uint16_t ColoursIn(const uint8_t* pixels, int count);

class PageDiff {
 public:
  PageDiff();
  // Compares the page and palette with those last shown, takes them as now
  // shown, and says what changed.
  PageChanges Take(const uint8_t* pixels, const Palette& palette);
  // Nothing counts as shown any more: the next Take gives everything (a new
  // surface, a new layout, the screen cleared).
  void Forget() { have_shown_ = false; }
  bool HaveShown() const { return have_shown_; }
  // The page last taken.
  const uint8_t* Shown() const { return shown_.data(); }

 private:
  std::vector<uint8_t> shown_;
  Palette shown_palette_{};
  std::array<uint16_t, kScreenHeight> row_colours_{};  // the colours each shown row uses
  bool have_shown_ = false;
};

}  // namespace qv
