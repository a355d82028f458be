// SPDX-License-Identifier: MIT
#pragma once
// Terminal input bytes turned into the classic key codes, and the
// terminal's answers to queries told apart from keys.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/keyboard/keyboard.h"

namespace qv {

// Turns terminal input bytes into key codes: plain characters (UTF-8 turned
// into code page 437), Backspace (127 or 8) as 8, Enter (CR, or a lone LF) as
// 13, Esc alone as 27, function and cursor keys as 0 and the scan code, and
// Alt with a key (Esc and the key arriving together) as 0 and Alt's scan
// code, as the old keyboard gave them.
// Ctrl-C (byte 3) raises the break instead of giving a key. An escape
// sequence cut off at the end of the input waits for more bytes; Expire()
// settles it as Esc when no more came.
//
// The terminal's own answers to queries are no keys: device attributes
// (CSI ? ... c), status and size reports (CSI ... n, CSI ... t), graphics
// attributes (CSI ? ... S) and string answers (DCS, APC, OSC, each ended by
// ST or BEL). They go whole to the reply listener, when there is one, and
// are dropped otherwise.
class KeyDecoder {
 public:
  KeyDecoder() = default;
  // Bytes of 0x80 and above: UTF-8 (the default), code page 437 as they
  // are, or neither (dropped).
  KeyDecoder(bool utf8, bool cp437) : utf8_(utf8), cp437_(cp437) {}
  using ReplyListener = std::function<void(std::string_view)>;
  void SetReplyListener(ReplyListener listener) { on_reply_ = std::move(listener); }
  void Feed(std::string_view bytes, KeyQueue& out);
  // True while an Esc or a partial sequence waits for its rest.
  bool Pending() const { return !pending_.empty(); }
  void Expire(KeyQueue& out);

 private:
  // Decodes from the start of pending_; returns the bytes used, 0 when the
  // input stops inside a sequence.
  size_t DecodeOne(bool final, KeyQueue& out);
  // The length of a string answer at the start of pending_ (up to and with
  // its terminator), 0 when it has not ended yet.
  size_t StringReplyLength() const;
  void Reply(size_t length);
  std::string pending_;
  bool last_was_cr_ = false;
  bool utf8_ = true;
  bool cp437_ = false;
  ReplyListener on_reply_;
};

}  // namespace qv
