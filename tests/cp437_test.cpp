// SPDX-License-Identifier: MIT
#include "common/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace qv {
namespace {

TEST(Cp437, KnownCharacters) {
  struct Case {
    uint8_t byte;
    char32_t cp;
  };
  for (const Case c :
       {Case{0x00, 0x0000}, Case{0x01, 0x263A}, Case{0x41, U'A'}, Case{0x7F, 0x2302}, Case{0x81, U'ü'},
        Case{0x9B, U'¢'}, Case{0xB0, 0x2591}, Case{0xDB, 0x2588}, Case{0xE1, U'ß'}, Case{0xFF, 0x00A0}}) {
    // Each pair is checked in both directions, byte to code point and back.
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.cp) << int(c.byte);
    EXPECT_EQ(UnicodeToCp437(c.cp), c.byte) << int(c.byte);
  }
  // A code point outside the code page gives nullopt rather than some byte.
  EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(0x07), 0x07);  // plain control codes keep their byte
}

TEST(Cp437, EveryByteHasItsOwnCharacterAndComesBack) {
  std::set<char32_t> seen;
  // Every one of the 256 bytes decodes to a different code point, since the set ends with 256
  // entries, and each encodes back to its own byte, so the two mappings are inverse over the whole
  // page.
  for (unsigned b = 0; b < 256; ++b) {
    const char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(b));
    seen.insert(cp);
    EXPECT_EQ(UnicodeToCp437(cp), b);
  }
  EXPECT_EQ(seen.size(), 256u);
}

TEST(Cp437, Utf8BothWays) {
  EXPECT_EQ(Cp437ToUtf8("M\x81ller \xDB"), "Müller █");
  EXPECT_EQ(Utf8ToCp437("Müller █"), std::string("M\x81ller \xDB"));
  // Utf8ToCp437 gives nullopt for the whole string when any character is outside the page or the
  // UTF-8 is malformed.
  EXPECT_EQ(Utf8ToCp437("price €"), std::nullopt);       // not in the code page
  EXPECT_EQ(Utf8ToCp437("\xC3"), std::nullopt);          // cut short
  EXPECT_EQ(Utf8ToCp437("\xC0\x81"), std::nullopt);      // overlong
  EXPECT_EQ(Utf8ToCp437("\xED\xA0\x80"), std::nullopt);  // surrogate
  std::string all;
  for (unsigned b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // All 256 bytes, zero included, pass through UTF-8 and back unchanged.
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
}

}  // namespace
}  // namespace qv
