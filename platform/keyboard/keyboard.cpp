// SPDX-License-Identifier: MIT
#include "platform/keyboard/keyboard.h"

#include <optional>
#include <string>

#include "common/cp437.h"

namespace qv {

namespace {

void PushTypedByte(std::optional<uint8_t> byte, KeyQueue& out) {
  // Control bytes below 0x20, 0x7F and a missing byte become '?', so typing never acts as Enter,
  // Esc or another key.
  out.Push(byte && *byte >= 0x20 && *byte != 0x7F ? *byte : static_cast<uint8_t>('?'));
}

}  // namespace

void PushTypedCharacter(char32_t code_point, KeyQueue& out) { PushTypedByte(UnicodeToCp437(code_point), out); }

void PushTypedText(std::string_view utf8, KeyQueue& out) {
  for (size_t i = 0; i < utf8.size();) {
    // One character: its lead byte and the continuation bytes behind it.
    size_t end = i + 1;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    const std::optional<std::string> bytes = Utf8ToCp437(utf8.substr(i, end - i));
    PushTypedByte(
        bytes && bytes->size() == 1 ? std::optional<uint8_t>(static_cast<uint8_t>((*bytes)[0])) : std::nullopt, out);
    i = end;
  }
}

void PushControlLetter(char letter, KeyQueue& out, const std::function<void()>& on_break) {
  if (letter == 'c' && on_break) {
    on_break();
    return;
  }
  // 'a' gives 1 and 'm' gives 13; Ctrl-C without a handler gives 3.
  out.Push(static_cast<uint8_t>(letter - 'a' + 1));
}

}  // namespace qv
