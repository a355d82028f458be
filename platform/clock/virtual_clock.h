// SPDX-License-Identifier: MIT
#pragma once
// The clock's headless twin: virtual time, on which Delay costs no real
// time.
#include <cstdint>

#include "common/date.h"
#include "platform/clock/clock.h"

namespace qv {

// Virtual time: starts at a given date and time of day; only Delay and
// Advance move it. The date rolls over at midnight.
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

 private:
  Date date_;
  uint64_t ms_of_day_;
  uint64_t elapsed_ms_ = 0;
};

}  // namespace qv
