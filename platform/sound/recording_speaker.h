// SPDX-License-Identifier: MIT
#pragma once
// The speaker's headless twin: a speaker that records its tones.
#include <cstdint>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/sound/speaker.h"

namespace qv {

// One tone as the listener heard it: frequency (0 = silence) and how long it
// lasted on the clock it listens to.
struct Tone {
  int hz = 0;
  uint64_t ms = 0;
  bool operator==(const Tone&) const = default;
};

// Listens to a clock (Clock::AddListener) to learn how long each tone lasts.
class RecordingSpeaker : public Speaker, public TimeListener {
 public:
  void Sound(int hz) override {
    calls_.push_back(hz);
    Start(hz);
  }
  void NoSound() override {
    calls_.push_back(0);
    Start(0);
  }
  void Elapse(int ms) override {
    if (!tones_.empty() && ms > 0) tones_.back().ms += static_cast<uint64_t>(ms);
  }
  // Every Sound(hz) and NoSound (as 0) in call order.
  const std::vector<int>& Calls() const { return calls_; }
  // Tones with their durations; a tone that lasted no time is still listed.
  const std::vector<Tone>& Tones() const { return tones_; }
  int Current() const { return current_; }

 private:
  void Start(int hz) {
    current_ = hz;
    tones_.push_back({hz, 0});
  }
  std::vector<int> calls_;
  std::vector<Tone> tones_;
  int current_ = 0;
};

}  // namespace qv
