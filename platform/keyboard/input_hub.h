// SPDX-License-Identifier: MIT
#pragma once
// The real keyboard: one queue fed by every key source (the terminal, a
// window). Sleeps between polls.
#include <vector>

#include "platform/keyboard/keyboard.h"

namespace qv {

class InputHub : public Keyboard {
 public:
  void AddSource(KeySource* source);
  void RemoveSource(KeySource* source);
  bool KeyPressed() override;
  uint8_t ReadKey() override;
  bool WaitForKey(int ms) override;
  // No key waiting, and every source has ended (or there is none).
  bool Ended() override;
  KeyQueue& Queue() { return queue_; }

 private:
  void PollAll();
  std::vector<KeySource*> sources_;
  KeyQueue queue_;
};

}  // namespace qv
