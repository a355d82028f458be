// SPDX-License-Identifier: MIT
#pragma once
// A display that shows nothing: for tests, pictures and snapshot runs. Tests
// choose what adapter detection finds.
#include "platform/graphics/display.h"

namespace qv {

class HeadlessDisplay : public Display {
 public:
  explicit HeadlessDisplay(int detect = kVGA) : detect_(detect) {}
  void SetDetect(int detect) { detect_ = detect; }
  int Detect() override { return detect_; }
  bool Open() override {
    open_ = true;
    ++opens_;
    return true;
  }
  void Close() override { open_ = false; }
  void Present(const uint8_t*, const Palette& palette) override {
    ++presents_;
    last_palette_ = palette;
  }
  bool IsOpen() const { return open_; }
  int Opens() const { return opens_; }
  int Presents() const { return presents_; }
  const Palette& LastPalette() const { return last_palette_; }

 private:
  int detect_;
  bool open_ = false;
  int opens_ = 0;
  int presents_ = 0;
  Palette last_palette_{};
};

}  // namespace qv
