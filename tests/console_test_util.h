#pragma once
// Shared pieces of the console and set-up tests: the break flag cleared
// around each test, and scripted typing.
#include <string_view>

#include "platform/program/control.h"
#include "platform/keyboard/keyboard.h"

namespace qv::test {

// Clears the process-wide break flag before and after a test.
class BreakGuard {
 public:
  BreakGuard() { ClearBreak(); }
  ~BreakGuard() { ClearBreak(); }
};

// Types `text` then Enter.
inline void TypeLine(KeyQueue& q, std::string_view text) {
  for (char c : text) q.Push(static_cast<uint8_t>(c));
  q.Push(13);
}

}  // namespace qv::test
