// SPDX-License-Identifier: MIT
#pragma once
// Code page 437, the character set of the record file and the text screen,
// to and from Unicode. Byte 0 maps to U+0000; the other control bytes map to
// the symbols the screen shows for them (01 is U+263A, 7F is U+2302).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

char32_t Cp437ToUnicode(uint8_t byte);

// The byte for a code point. Besides the screen symbols, the plain control
// code points U+0001..U+001F and U+007F are accepted for their own bytes.
std::optional<uint8_t> UnicodeToCp437(char32_t cp);

// Code page 437 bytes to UTF-8 text.
std::string Cp437ToUtf8(std::string_view bytes);

// UTF-8 text to code page 437 bytes; nothing when the text is not valid
// UTF-8 or holds a character that code page 437 lacks.
std::optional<std::string> Utf8ToCp437(std::string_view utf8);

// The nearest ASCII character to a code page 437 byte, for terminals that
// cannot show more: accented letters lose their accents, lines and corners
// become "-", "|" and "+", blocks "#"; byte 0 is a blank.
char Cp437ToAscii(uint8_t byte);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace qv
