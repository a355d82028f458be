// SPDX-License-Identifier: MIT
#pragma once
// The clock: the date, millisecond delays and the 18.2 Hz timer tick.
#include <cstdint>
#include <vector>

#include "common/date.h"

namespace qv {

// Ticks in a day: the timer runs at 1193180 / 65536 Hz (about 18.2 a
// second) and restarts at 0 at midnight.
inline constexpr uint32_t kTicksPerDay = 1573040;

// The tick count at a time of day given in milliseconds since midnight.
constexpr uint32_t TicksForMsOfDay(uint64_t ms_of_day) {
  return static_cast<uint32_t>(ms_of_day * 1193180ull / 65536ull / 1000ull % kTicksPerDay);
}

// Told of every delay a clock passes, before the clock waits: a speaker
// learns from it how long its tone sounds.
class TimeListener {
 public:
  virtual ~TimeListener() = default;
  virtual void Elapse(int ms) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date GetDate() = 0;
  // Timer ticks since local midnight, 0 .. kTicksPerDay - 1.
  virtual uint32_t Ticks() = 0;
  virtual void Delay(int ms) = 0;
  // A monotonic millisecond count, for pacing (not tied to the date).
  virtual uint64_t Millis() = 0;

  void AddListener(TimeListener* listener) { listeners_.push_back(listener); }

 protected:
  void TellListeners(int ms) {
    for (TimeListener* l : listeners_) l->Elapse(ms);
  }

 private:
  std::vector<TimeListener*> listeners_;
};

}  // namespace qv
