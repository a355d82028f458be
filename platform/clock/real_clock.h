// SPDX-License-Identifier: MIT
#pragma once
// The clock on the real time: the local date (or a date given instead, which
// keeps the real time of day), the 18.2 Hz timer tick since local midnight,
// sleeping delays, a monotonic count.
#include <chrono>
#include <optional>
#include <thread>

#include "platform/clock/clock.h"

namespace qv {

class RealClock : public Clock {
 public:
  explicit RealClock(std::optional<Date> date_override = std::nullopt) : override_(date_override) {}
  Date GetDate() override;
  uint32_t Ticks() override;
  void Delay(int ms) override;
  uint64_t Millis() override;

 protected:
  // Sleeps until `due`; a front end with its own way of waiting (a web page,
  // which must give the browser its turn) puts that here.
  virtual void SleepUntil(std::chrono::steady_clock::time_point due) { std::this_thread::sleep_until(due); }

 private:
  std::optional<Date> override_;
  std::chrono::steady_clock::time_point due_{};
};

}  // namespace qv
