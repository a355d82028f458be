// SPDX-License-Identifier: MIT
#pragma once
// The page's devices behind the platform's interfaces: the canvas that
// shows the 640 x 350 page, the keys and clicks of the page, the clock on
// the browser's time, and the speaker's samples into Web Audio. The
// program runs on the page's one thread; its waits (Delay, key waits) give
// the browser its turn through Asyncify, so the page draws, plays and
// takes keys while the program waits, as a window does.
#include <cstdint>
#include <optional>
#include <vector>

#include "common/date.h"
#include "platform/clock/real_clock.h"
#include "platform/graphics/display.h"
#include "platform/graphics/page_diff.h"
#include "platform/keyboard/input_hub.h"
#include "platform/keyboard/keyboard.h"
#include "platform/sound/square_wave.h"

namespace qv {

// The canvas: pictures go to the page's script, which shows them at 4:3 with
// sharp pixels; keys and clicks come from it and wait in the inbox until the
// program polls.
class CanvasDisplay : public Display, public KeySource {
 public:
  CanvasDisplay();
  int Detect() override { return kVGA; }
  bool Open() override { return true; }
  void Close() override {}
  void Present(const uint8_t* pixels, const Palette& palette) override;
  void Poll(KeyQueue& queue) override;

  // Shows a black page, as the screen of a program that starts.
  void Blank();

  // Where the page's key and click handlers put their codes.
  KeyQueue& Inbox() { return inbox_; }

 private:
  // What the canvas shows (and what changed since), and the picture as the
  // canvas takes it.
  PageDiff diff_;
  std::vector<uint32_t> rgba_;
  KeyQueue inbox_;
};

// The keys of every source, as the programs' hub gathers them; while it
// waits the browser has its turn, and it wakes at once when the page
// delivers a key.
class PageKeyboard : public InputHub {
 public:
  // `clock` times the waits; they also wake when the text screen's blinking
  // turns, so that a source that blinks (the text screen) is polled then.
  explicit PageKeyboard(Clock& clock) : clock_(clock) {}
  bool WaitForKey(int ms) override;
  // Forgets the keys that wait (the rest of a two-code key, keys typed
  // ahead).
  void Drop() {
    KeyPressed();
    Queue().Clear();
  }

 private:
  Clock& clock_;
};

// The real clock (the browser's local date and time of day, or a date given
// instead); its sleeps give the browser its turn.
class PageClock : public RealClock {
 public:
  using RealClock::RealClock;

 protected:
  void SleepUntil(std::chrono::steady_clock::time_point due) override;
};

// The speaker's samples into Web Audio, where a worklet plays them one after
// the other at 44.1 kHz. A sound that starts from silence is queued behind
// a lead of silence, so that the browser's uneven turns never let the
// worklet run dry in the middle of a sound. Without sound (no audio device,
// or none allowed yet) the samples are dropped.
class PageAudio : public AudioSink {
 public:
  static constexpr size_t kLeadSamples = 2048;  // 46 ms
  void Queue(const int16_t* samples, size_t count) override;
  size_t Queued() const override;
  size_t BufferSamples() const override { return kLeadSamples; }
};

}  // namespace qv
