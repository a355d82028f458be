// SPDX-License-Identifier: MIT
#pragma once
// The keyboard's headless twin: keys given in advance.
#include <cstdint>

#include "platform/clock/clock.h"
#include "platform/keyboard/keyboard.h"

namespace qv {

// Keys given in advance. When they have run out the keyboard has ended: no
// key will come, and ReadKey gives 0 at once.
class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  // With a clock, WaitForKey spends its time on it.
  explicit ScriptedKeyboard(Clock* clock) : clock_(clock) {}
  KeyQueue& Queue() { return queue_; }
  bool KeyPressed() override { return !queue_.Empty(); }
  uint8_t ReadKey() override {
    if (queue_.Empty()) {
      exhausted_ = true;
      return 0;
    }
    return queue_.Pop();
  }
  bool WaitForKey(int ms) override {
    if (queue_.Empty() && clock_) clock_->Delay(ms);
    return KeyPressed();
  }
  bool Ended() override { return queue_.Empty() && ends_when_empty_; }
  // Keeps the keyboard open after the keys ran out (a key may come later,
  // pushed while the run goes on).
  void StayOpen() { ends_when_empty_ = false; }
  // True when a read found no key.
  bool exhausted() const { return exhausted_; }

 private:
  KeyQueue queue_;
  Clock* clock_ = nullptr;
  bool exhausted_ = false;
  bool ends_when_empty_ = true;
};

}  // namespace qv
