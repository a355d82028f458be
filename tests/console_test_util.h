// SPDX-License-Identifier: MIT
#pragma once
// Shared pieces of the console and set-up tests: the break flag cleared
// around each test, and scripted typing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"
#include "platform/keyboard/keyboard.h"
#include "platform/program/control.h"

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

// A form's refusal as it shows: `message` from column 9 of `row`, the rest
// of the row blank, all of it blinking in `colour` on blue.
inline void ExpectRefusalShown(const Console& con, int row, int colour, std::string_view message) {
  const std::string msg(message);
  EXPECT_EQ(con.RowText(row), std::string(8, ' ') + msg + std::string(72 - msg.size(), ' '));
  const TextAttr want{static_cast<uint8_t>(colour & 15), 1, true};
  EXPECT_EQ(con.At(9, row).attr, want);
  EXPECT_EQ(con.At(80, row).attr, want);
}

// A form's refusal case: the lines typed (the last one refused), and the
// row, colour and message it shows.
struct Refused {
  const char* name;
  std::vector<const char*> lines;
  int error_row;
  int colour;
  const char* message;
};
inline void PrintTo(const Refused& r, std::ostream* os) { *os << r.name; }

// A form's speaker after a refusal: the warble (80,080 steps and silence)
// right after the refused entry, then the chirp of the new attempt (151
// tones and silence) last.
inline void ExpectWarbleThenChirp(const std::vector<int>& calls) {
  ASSERT_GE(calls.size(), 80080u + 1 + 152);
  const size_t warble_end = calls.size() - 152;
  EXPECT_EQ(calls[warble_end - 1], 0);
  EXPECT_EQ(calls[warble_end - 2], 500);
  EXPECT_EQ(calls[warble_end - 1002], 1500);
  EXPECT_EQ(calls[warble_end - 80081], 500);
  EXPECT_EQ(calls[warble_end], 1100);
}

}  // namespace qv::test
