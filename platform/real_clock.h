#pragma once
// The clock on the real time: the local date (or a date given instead, which
// keeps the real time of day), the 18.2 Hz timer tick since local midnight,
// sleeping delays that also time the speaker's tones, a monotonic count.
#include <chrono>
#include <optional>

#include "platform/clock.h"

namespace qv {

class SquareWaveSpeaker;

// Ticks for a time of day given in milliseconds since midnight.
uint32_t TicksForMsOfDay(uint64_t ms_of_day);

class RealClock : public Clock {
 public:
  explicit RealClock(std::optional<Date> date_override = std::nullopt, SquareWaveSpeaker* speaker = nullptr)
      : override_(date_override), speaker_(speaker) {}
  void SetSpeaker(SquareWaveSpeaker* speaker) { speaker_ = speaker; }
  Date GetDate() override;
  uint32_t Ticks() override;
  void Delay(int ms) override;
  uint64_t Millis() override;

 private:
  std::optional<Date> override_;
  SquareWaveSpeaker* speaker_;
  std::chrono::steady_clock::time_point due_{};
};

}  // namespace qv
