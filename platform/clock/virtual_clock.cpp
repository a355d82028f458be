// SPDX-License-Identifier: MIT
#include "platform/clock/virtual_clock.h"

namespace qv {

namespace {
constexpr uint64_t kMsPerDay = 24ull * 3600 * 1000;
}  // namespace

VirtualClock::VirtualClock(Date date, uint64_t ms_of_day) : date_(date), ms_of_day_(ms_of_day % kMsPerDay) {}

Date VirtualClock::GetDate() { return date_; }

uint32_t VirtualClock::Ticks() { return TicksForMsOfDay(ms_of_day_); }

void VirtualClock::Advance(uint64_t ms) {
  elapsed_ms_ += ms;
  ms_of_day_ += ms;
  while (ms_of_day_ >= kMsPerDay) {
    ms_of_day_ -= kMsPerDay;
    date_ = NextDay(date_);
  }
}

void VirtualClock::Delay(int ms) {
  if (ms <= 0) return;
  TellListeners(ms);
  Advance(static_cast<uint64_t>(ms));
}

void VirtualClock::SetTicks(uint32_t ticks) {
  // The first millisecond of the day at which Ticks() reads `ticks`.
  uint64_t ms = (static_cast<uint64_t>(ticks) * 65536ull * 1000ull + 1193180ull - 1) / 1193180ull;
  ms_of_day_ = ms % kMsPerDay;
}

}  // namespace qv
