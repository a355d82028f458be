// SPDX-License-Identifier: MIT
#include "platform/terminal/key_decoder.h"

#include <cstdint>
#include <cstring>

#include "platform/program/control.h"

namespace qv {

namespace {

// The key for the final byte of "ESC [ ... X" or "ESC O X".
uint8_t ScanForLetter(char c) {
  switch (c) {
    case 'A': return kScanUp;
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    case 'P': return kScanF1;
    case 'Q': return kScanF2;
    case 'R': return kScanF3;
    case 'S': return kScanF4;
    default: return 0;
  }
}

// The key for "ESC [ n ~".
uint8_t ScanForNumber(int n) {
  switch (n) {
    case 1:
    case 7: return kScanHome;
    case 2: return kScanIns;
    case 3: return kScanDel;
    case 4:
    case 8: return kScanEnd;
    case 5: return kScanPgUp;
    case 6: return kScanPgDn;
    case 11: return kScanF1;
    case 12: return kScanF2;
    case 13: return kScanF3;
    case 14: return kScanF4;
    case 15: return kScanF5;
    case 17: return kScanF6;
    case 18: return kScanF7;
    case 19: return kScanF8;
    case 20: return kScanF9;
    case 21: return kScanF10;
    case 23: return kScanF11;
    case 24: return kScanF12;
    default: return 0;
  }
}

// The scan code of Alt with a key, as the old keyboard gave it: the letters
// by their place on the keyboard, the digit row, and 0 for the rest.
uint8_t ScanForAlt(char c) {
  static constexpr const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t kFirst[] = {16, 30, 44};
  const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (int r = 0; r < 3; ++r)
    for (int i = 0; kRows[r][i] != '\0'; ++i)
      if (kRows[r][i] == lower) return static_cast<uint8_t>(kFirst[r] + i);
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(120 + (c - '1'));
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return 0;
}

bool OneOf(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 0;
  if (lead >= 0xC2) return 2;
  return 0;
}

}  // namespace

size_t KeyDecoder::DecodeOne(bool final, KeyQueue& out) {
  const std::string& p = pending_;
  const auto b = static_cast<uint8_t>(p[0]);
  const bool after_cr = last_was_cr_;
  last_was_cr_ = false;

  if (b == 0x1b) {
    if (p.size() == 1) {
      if (!final) return 0;
      out.Push(27);
      return 1;
    }
    if (OneOf("P_]^X", p[1])) {  // a string answer: DCS, APC, OSC, PM, SOS
      if (const size_t length = StringReplyLength()) {
        Reply(length);
        return length;
      }
      if (!final) return 0;
      // Never ended: it was Alt with that key, and ordinary keys after.
      out.PushExtended(ScanForAlt(p[1]));
      return 2;
    }
    if (p[1] == 'O') {  // ESC O X
      if (p.size() < 3) {
        if (!final) return 0;
        out.PushExtended(ScanForAlt('O'));  // nothing followed: Alt-O
        return 2;
      }
      if (uint8_t scan = ScanForLetter(p[2])) out.PushExtended(scan);
      return 3;
    }
    if (p[1] == '[') {                     // ESC [ params final
      if (p.size() >= 3 && p[2] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
        if (p.size() < 4) return final ? p.size() : 0;
        if (p[3] >= 'A' && p[3] <= 'E') out.PushExtended(static_cast<uint8_t>(kScanF1 + (p[3] - 'A')));
        return 4;
      }
      size_t i = 2;
      while (i < p.size() && static_cast<uint8_t>(p[i]) >= 0x20 && static_cast<uint8_t>(p[i]) <= 0x3F) ++i;
      if (i == p.size()) return final ? p.size() : 0;  // cut off: dropped when it never ends
      const char fin = p[i];
      const bool answer = OneOf("<=>?", p[2]) || OneOf("cnt", fin);
      if (answer) {
        Reply(i + 1);
      } else if (fin == '~') {
        int n = 0;
        for (size_t k = 2; k < i && p[k] >= '0' && p[k] <= '9'; ++k) n = n * 10 + (p[k] - '0');
        if (uint8_t scan = ScanForNumber(n)) out.PushExtended(scan);
      } else if (uint8_t scan = ScanForLetter(fin)) {
        out.PushExtended(scan);
      }
      return i + 1;  // unknown sequences are dropped whole
    }
    if (static_cast<uint8_t>(p[1]) >= 0x20 && static_cast<uint8_t>(p[1]) < 0x7F) {
      out.PushExtended(ScanForAlt(p[1]));  // Esc and a key together: Alt with that key
      return 2;
    }
    out.Push(27);  // Esc followed by a control key
    return 1;
  }
  if (b == 3) {
    RequestBreak();
    return 1;
  }
  if (b == 13) {
    out.Push(13);
    last_was_cr_ = true;
    return 1;
  }
  if (b == 10) {
    if (!after_cr) out.Push(13);
    return 1;
  }
  if (b == 127 || b == 8) {
    out.Push(8);
    return 1;
  }
  if (b == 0) return 1;  // would read as the start of an extended key
  if (b < 0x80) {
    out.Push(b);
    return 1;
  }
  if (!utf8_) {  // the locale's own single bytes: kept where they are code page 437
    if (cp437_) out.Push(b);
    return 1;
  }
  const size_t len = Utf8Length(b);
  if (len == 0) return 1;
  if (p.size() < len) return final ? p.size() : 0;
  char32_t cp = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (size_t k = 1; k < len; ++k) {
    const auto c = static_cast<uint8_t>(p[k]);
    if ((c & 0xC0) != 0x80) return k;  // broken sequence: skip what was read
    cp = (cp << 6) | (c & 0x3F);
  }
  PushTypedCharacter(cp, out);
  return len;
}

size_t KeyDecoder::StringReplyLength() const {
  for (size_t i = 2; i < pending_.size(); ++i) {
    if (pending_[i] == '\a') return i + 1;
    if (pending_[i] == '\x1b' && i + 1 < pending_.size() && pending_[i + 1] == '\\') return i + 2;
  }
  return 0;
}

void KeyDecoder::Reply(size_t length) {
  if (on_reply_) on_reply_(std::string_view(pending_.data(), length));
}

void KeyDecoder::Feed(std::string_view bytes, KeyQueue& out) {
  pending_.append(bytes);
  while (!pending_.empty()) {
    size_t used = DecodeOne(false, out);
    if (used == 0) break;
    pending_.erase(0, used);
  }
}

void KeyDecoder::Expire(KeyQueue& out) {
  while (!pending_.empty()) {
    size_t used = DecodeOne(true, out);
    pending_.erase(0, used == 0 ? pending_.size() : used);
  }
}

}  // namespace qv
