// SPDX-License-Identifier: MIT
#pragma once
// The key buffer both programs read from. Plain keys give their character
// code; an extended key (function or cursor key) gives 0 first and its scan
// code at the next read, as the old keyboard services did.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

namespace qv {

// Scan codes of the extended keys.
enum : uint8_t {
  kScanF1 = 59,
  kScanF2 = 60,
  kScanF3 = 61,
  kScanF4 = 62,
  kScanF5 = 63,
  kScanF6 = 64,
  kScanF7 = 65,
  kScanF8 = 66,
  kScanF9 = 67,
  kScanF10 = 68,
  kScanF11 = 133,
  kScanF12 = 134,
  kScanHome = 71,
  kScanUp = 72,
  kScanPgUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPgDn = 81,
  kScanIns = 82,
  kScanDel = 83,
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // True while a key is waiting. Never blocks; takes nothing.
  virtual bool KeyPressed() = 0;
  // Waits for a key and takes one code. Gives 0 at once when no key can
  // come any more (see Ended) or a break is pending.
  virtual uint8_t ReadKey() = 0;
  // Sleeps until a key is waiting or `ms` milliseconds have passed; returns
  // KeyPressed(). Lets polling loops sleep instead of spin.
  virtual bool WaitForKey(int ms) = 0;
  // True when no key is waiting and none can come any more (the input was
  // closed, the scripted keys ran out).
  virtual bool Ended() { return false; }
};

// A plain queue of key codes. Backends (terminal, window) push into it; the
// headless twin is just this queue with keys pushed by a test.
class KeyQueue {
 public:
  void Push(uint8_t code) { codes_.push_back(code); }
  void PushExtended(uint8_t scan) {
    codes_.push_back(0);
    codes_.push_back(scan);
  }
  bool Empty() const { return codes_.empty(); }
  uint8_t Pop() {
    uint8_t c = codes_.front();
    codes_.pop_front();
    return c;
  }
  void Clear() { codes_.clear(); }
  size_t Size() const { return codes_.size(); }

 private:
  std::deque<uint8_t> codes_;
};

// What a typed character gives, the same in every front end: its code page
// 437 byte when that is a printable one; '?' for a character the code page
// lacks or holds only as a control symbol (which would act as a key: a note
// would be Enter).
void PushTypedCharacter(char32_t code_point, KeyQueue& out);
// Each character of a UTF-8 text, as PushTypedCharacter.
void PushTypedText(std::string_view utf8, KeyQueue& out);
// Ctrl with a letter 'a' .. 'z': its control code; Ctrl-C is a break and
// calls `on_break` when there is one.
void PushControlLetter(char letter, KeyQueue& out, const std::function<void()>& on_break);

// Something that delivers keys: the terminal, a window.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Moves every key that has arrived into `queue`; never blocks.
  virtual void Poll(KeyQueue& queue) = 0;
  // A descriptor to sleep on until keys may have arrived, or -1.
  virtual int WaitFd() const { return -1; }
  // True when this source can never deliver another key.
  virtual bool Ended() const { return false; }
  // True while a key has half arrived (an Esc that may start a sequence):
  // the source wants to be polled again soon.
  virtual bool Partial() const { return false; }
};

}  // namespace qv
