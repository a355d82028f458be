// SPDX-License-Identifier: MIT
#include "platform/clock/real_clock.h"

#include <chrono>
#include <ctime>

namespace qv {

Date RealClock::GetDate() {
  if (override_) {
    return MakeDate(override_->year, override_->month, override_->day);
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

uint32_t RealClock::Ticks() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const uint64_t ms_of_day = (static_cast<uint64_t>(local.tm_hour) * 3600 + static_cast<uint64_t>(local.tm_min) * 60 +
                              static_cast<uint64_t>(local.tm_sec)) *
                                 1000 +
                             static_cast<uint64_t>(ms < 0 ? 0 : ms);
  return TicksForMsOfDay(ms_of_day);
}

void RealClock::Delay(int ms) {
  if (ms <= 0) return;
  using namespace std::chrono;
  // Runs of short delays keep to their sum: each one ends a fixed time after
  // the previous one was due, unless the program was busy for longer.
  const auto now = steady_clock::now();
  if (due_ < now - milliseconds(20)) due_ = now;
  due_ += milliseconds(ms);
  // A speaker may spend the time itself, playing its tone; what is left of
  // it is slept.
  TellListeners(ms);
  SleepUntil(due_);
}

uint64_t RealClock::Millis() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace qv
