#pragma once
// Shared pieces of the console and set-up tests: program ends turned into
// exceptions, and scripted typing.
#include <string_view>

#include "platform/console.h"
#include "platform/headless.h"

namespace qv::testing {

struct ProgramExit {
  int code;
  std::string message;
};

// Makes EndProgram throw ProgramExit and clears the process-wide events; puts
// things back afterwards.
class EndThrows {
 public:
  EndThrows() {
    ClearBreak();
    ClearInputEnded();
    SetProgramEnd([](int code, std::string_view message) { throw ProgramExit{code, std::string(message)}; });
  }
  ~EndThrows() {
    SetProgramEnd(nullptr);
    ClearBreak();
    ClearInputEnded();
  }
};

// Types `text` then Enter.
inline void TypeLine(KeyQueue& q, std::string_view text) {
  for (char c : text) q.Push(static_cast<uint8_t>(c));
  q.Push(13);
}

}  // namespace qv::testing
