// SPDX-License-Identifier: MIT
#pragma once
// What shows a graphics page to a person: a window, the terminal, a web
// canvas, or nothing at all (tests and pictures).
#include <cstdint>
#include <string>

#include "platform/graphics/ega.h"

namespace qv {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;

// Driver numbers and graphics results.
enum : int {
  kDetect = 0,
  kEGA = 3,
  kEGA64 = 4,
  kEGAMono = 5,
  kVGA = 9,
};
enum : int {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grInvalidMode = -10,
  grError = -11,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
};

class Display {
 public:
  virtual ~Display() = default;
  // The adapter this display offers to InitGraph's detection: kEGA, kVGA, some
  // other driver number, or a negative graphics error when there is none.
  virtual int Detect() = 0;
  // When Detect found nothing: why, in words a person can act on (what is
  // missing, what could not be opened); empty when there is nothing to add.
  virtual std::string WhyNotDetected() const { return {}; }
  virtual bool Open() = 0;   // graphics mode entered
  virtual void Close() = 0;  // back to text mode
  // Show this picture (640 x 350 colour indices) with this palette.
  virtual void Present(const uint8_t* pixels, const Palette& palette) = 0;
};

}  // namespace qv
