#pragma once
// Date, millisecond delays and the 18.2 Hz timer tick.
#include <cstdint>

namespace qv {

struct Date {
  int year = 0;
  int month = 0;    // 1..12
  int day = 0;      // 1..31
  int weekday = 0;  // 0 = Sunday .. 6 = Saturday
};

// Ticks in a day: the timer runs at 1193180 / 65536 Hz (about 18.2 a
// second) and restarts at 0 at midnight.
inline constexpr uint32_t kTicksPerDay = 1573040;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date GetDate() = 0;
  // Timer ticks since local midnight, 0 .. kTicksPerDay - 1.
  virtual uint32_t Ticks() = 0;
  virtual void Delay(int ms) = 0;
  // A monotonic millisecond count, for pacing (not tied to the date).
  virtual uint64_t Millis() = 0;
};

}  // namespace qv
