#pragma once
// Headless twins of the keyboard, clock and speaker: scripted keys, a virtual
// clock on which Delay costs no real time, and a speaker that records tones.
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"

namespace qv {

// Virtual time: starts at a given date and time of day; only Delay moves it.
// The date rolls over at midnight.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(Date date = {1993, 6, 10, 4}, uint64_t ms_of_day = 12 * 3600 * 1000ull);
  Date GetDate() override;
  uint32_t Ticks() override;
  void Delay(int ms) override;
  uint64_t Millis() override { return elapsed_ms_; }
  // Moves time on without a Delay (for example the cost of a frame).
  void Advance(uint64_t ms);
  // Sets the time of day so that Ticks() reads `ticks` now.
  void SetTicks(uint32_t ticks);
  void SetListener(class RecordingSpeaker* speaker) { speaker_ = speaker; }

 private:
  Date date_;
  uint64_t ms_of_day_;
  uint64_t elapsed_ms_ = 0;
  class RecordingSpeaker* speaker_ = nullptr;
};

// One tone as the listener heard it: frequency (0 = silence) and how long it
// lasted on the clock it is attached to.
struct Tone {
  int hz = 0;
  uint64_t ms = 0;
  bool operator==(const Tone&) const = default;
};

class RecordingSpeaker : public Speaker {
 public:
  void Sound(int hz) override { calls_.push_back(hz); Start(hz); }
  void NoSound() override { calls_.push_back(0); Start(0); }
  // Every Sound(hz) and NoSound (as 0) in call order.
  const std::vector<int>& Calls() const { return calls_; }
  // Tones with their durations as measured on the attached clock; a tone
  // that lasted no time is still listed.
  const std::vector<Tone>& Tones() const { return tones_; }
  int Current() const { return current_; }
  void Elapse(uint64_t ms) {
    if (!tones_.empty()) tones_.back().ms += ms;
  }

 private:
  void Start(int hz) {
    current_ = hz;
    tones_.push_back({hz, 0});
  }
  std::vector<int> calls_;
  std::vector<Tone> tones_;
  int current_ = 0;
};

// Keys given in advance; when they run out, ReadKey gives Enter (13) so a
// runaway test ends instead of hanging, and `exhausted()` tells it happened.
class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  explicit ScriptedKeyboard(Clock* clock) : clock_(clock) {}
  KeyQueue& Queue() { return queue_; }
  bool KeyPressed() override { return !queue_.Empty(); }
  uint8_t ReadKey() override {
    if (queue_.Empty()) {
      exhausted_ = true;
      return 13;
    }
    return queue_.Pop();
  }
  bool WaitForKey(int ms) override {
    if (queue_.Empty() && clock_) clock_->Delay(ms);
    return KeyPressed();
  }
  bool exhausted() const { return exhausted_; }

 private:
  KeyQueue queue_;
  Clock* clock_ = nullptr;
  bool exhausted_ = false;
};

}  // namespace qv
