#pragma once
// Turns pixels into the bytes that show them at the cursor: the interface of
// the encoders the module makes (chafa/), which tests may replace.
#include <cstdint>
#include <string>

#include "platform/pictures/terminal_probe.h"

namespace qv {

// Turns pixels into the bytes that show them at the cursor. Made by the
// module; tests may give their own.
class PictureEncoder {
 public:
  virtual ~PictureEncoder() = default;
  virtual PictureProtocol Protocol() const = 0;
  // Appends to `out` what shows `width` x `height` pixels (0xAARRGGBB,
  // `stride` pixels a row) at the cursor over `cols` x `rows` cells. For
  // sixel the height is a whole number of sixel rows (6 pixels); for kitty
  // the image gets `id` and replaces any earlier image of that id, and the
  // cursor stays where it is.
  virtual void Encode(const uint32_t* pixels, int width, int height, int stride, int cols, int rows, uint32_t id,
                      std::string& out) = 0;
};

}  // namespace qv
