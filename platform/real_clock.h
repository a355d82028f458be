#pragma once
// The clock on the real time: the local date (or a date given instead, which
// keeps the real time of day), the 18.2 Hz timer tick since local midnight,
// sleeping delays, a monotonic count.
#include <chrono>
#include <optional>

#include "platform/clock.h"

namespace qv {

class RealClock : public Clock {
 public:
  explicit RealClock(std::optional<Date> date_override = std::nullopt) : override_(date_override) {}
  Date GetDate() override;
  uint32_t Ticks() override;
  void Delay(int ms) override;
  uint64_t Millis() override;

 private:
  std::optional<Date> override_;
  std::chrono::steady_clock::time_point due_{};
};

}  // namespace qv
