#pragma once
// Headless twins of the keyboard, clock, speaker and record file: scripted
// keys, a virtual clock on which Delay costs no real time, a speaker that
// records tones, and a record held in memory.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/keyboard/keyboard.h"
#include "platform/files/record_source.h"
#include "platform/sound/speaker.h"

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
  void Sound(int hz) override { calls_.push_back(hz); Start(hz); }
  void NoSound() override { calls_.push_back(0); Start(0); }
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

// Keys given in advance. When they have run out the keyboard has ended: no
// key will come, and ReadKey gives 0 at once.
class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  // With a clock, WaitForKey spends its time on it.
  explicit ScriptedKeyboard(Clock* clock) : clock_(clock) {}
  KeyQueue& Queue() { return queue_; }
  bool KeyPressed() override { return !queue_.Empty(); }
  uint8_t ReadKey() override {
    if (queue_.Empty()) {
      exhausted_ = true;
      return 0;
    }
    return queue_.Pop();
  }
  bool WaitForKey(int ms) override {
    if (queue_.Empty() && clock_) clock_->Delay(ms);
    return KeyPressed();
  }
  bool Ended() override { return queue_.Empty() && ends_when_empty_; }
  // Keeps the keyboard open after the keys ran out (a key may come later,
  // pushed while the run goes on).
  void StayOpen() { ends_when_empty_ = false; }
  // True when a read found no key.
  bool exhausted() const { return exhausted_; }

 private:
  KeyQueue queue_;
  Clock* clock_ = nullptr;
  bool exhausted_ = false;
  bool ends_when_empty_ = true;
};

// A record file held in memory: missing, or these bytes; or a read that
// fails with an error number.
class MemoryRecord : public RecordSource {
 public:
  MemoryRecord() = default;  // missing
  explicit MemoryRecord(std::string bytes, std::string name = "QV_CYC.CFG")
      : bytes_(std::move(bytes)), name_(std::move(name)) {}
  // A record of this text, as the set-up program writes it.
  static MemoryRecord WithText(std::string_view text);
  void FailWith(int error) { error_ = error; }
  std::string Name() const override { return name_; }
  bool Present() override { return bytes_.has_value(); }
  RecordRead Read() override;

 private:
  std::optional<std::string> bytes_;
  std::string name_ = "QV_CYC.CFG";
  int error_ = 0;
};

}  // namespace qv
