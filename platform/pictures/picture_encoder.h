// SPDX-License-Identifier: MIT
#pragma once
// Turns pixels into the bytes that show them at the cursor: the interface of
// the encoders the module makes (chafa/), which tests may replace.
#include <cstdint>
#include <string>

#include "platform/pictures/terminal_probe.h"

namespace qv {

// Turns pixels into the bytes that send them to the terminal. Made by the
// module; tests may give their own.
class PictureEncoder {
 public:
  virtual ~PictureEncoder() = default;
  virtual PictureProtocol Protocol() const = 0;
  // Appends to `out` what sends `width` x `height` opaque pixels
  // (0xAARRGGBB, `stride` pixels a row) for `cols` x `rows` cells.
  // Sixel: shown at the cursor; the height is a whole number of sixel rows
  // (6 pixels). iTerm2: shown at the cursor, compressed (PNG). Kitty: only
  // sent, compressed, as the image `id` (replacing any earlier image of
  // that id), not shown: the display places it where it belongs.
  virtual void Encode(const uint32_t* pixels, int width, int height, int stride, int cols, int rows, uint32_t id,
                      std::string& out) = 0;
};

}  // namespace qv
