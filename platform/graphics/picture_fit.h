// SPDX-License-Identifier: MIT
#pragma once
// The 640 x 350 page had the 4:3 shape of the monitor that showed it. Every
// display that shows it at another size (the window, the pictures in the
// terminal, the web page) fits it by this one rule.
#include <cstdint>

namespace qv {

struct FitBox {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const FitBox&) const = default;
};

// The largest 4:3 box in a room of `room_w` x `room_h` pixels, centred in
// it; at least 1 x 1.
constexpr FitBox FitFourByThree(int room_w, int room_h) {
  int64_t w = room_w, h = room_h;
  if (w * 3 > h * 4) {
    w = h * 4 / 3;  // wider than 4:3: as high as the room
  } else {
    h = w * 3 / 4;  // as wide as the room
  }
  FitBox box;
  box.w = static_cast<int>(w < 1 ? 1 : w);
  box.h = static_cast<int>(h < 1 ? 1 : h);
  box.x = (room_w - box.w) / 2;
  box.y = (room_h - box.h) / 2;
  return box;
}

}  // namespace qv
