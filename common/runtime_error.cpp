// SPDX-License-Identifier: MIT
#include "common/runtime_error.h"

#include <cstdio>

namespace qv {

// RuntimeErrorReport(2, 0x1234, 0xAB) gives "Runtime error 002 at 1234:00AB." Codes above 999
// widen the number.
std::string RuntimeErrorReport(int code, uint16_t segment, uint16_t offset) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", code, segment, offset);
  return text;
}

}  // namespace qv
