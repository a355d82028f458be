// SPDX-License-Identifier: MIT
#pragma once
// The speaker as a square wave into an audio sink. Tones are timed by the
// clock the speaker listens to: every Delay tells it how long the current
// tone has sounded, and exactly that many samples are queued. A tone that is
// replaced before any time passed leaves no samples.
//
// The program keeps time with its sound, as it did when it was busy for the
// whole of a tone: after queuing a delay's samples the speaker waits until
// the device has played down to a lead of one device buffer, so a Delay ends
// when its tone has sounded and the queue never runs ahead of the program.
// A sound that starts from silence is queued behind that lead of silence,
// so the device never runs dry between two short delays (a click). Silence
// is queued only behind a tone still to be heard, where it keeps the time
// to the next tone; once only silence is left the device runs dry and
// nothing more is queued until the next sound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/sound/speaker.h"

namespace qv {

// Where the samples go: the sound device, or a test's buffer.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void Queue(const int16_t* samples, size_t count) = 0;
  // Samples queued and not yet played.
  virtual size_t Queued() const = 0;
  // The samples the device takes at a time (0: it plays as they come).
  virtual size_t BufferSamples() const { return 0; }
  // Returns when at most `samples` are queued (or the device makes no
  // progress for a while).
  virtual void WaitUntilQueuedAtMost(size_t /*samples*/) {}
};

class SquareWaveSpeaker : public Speaker, public TimeListener {
 public:
  static constexpr int kRate = 44100;
  static constexpr int16_t kAmplitude = 4000;

  // Without a sink the speaker is silent.
  explicit SquareWaveSpeaker(AudioSink* sink = nullptr) : sink_(sink) {}
  void Sound(int hz) override;
  void NoSound() override;
  // `ms` milliseconds of the current tone (or silence) have passed.
  void Elapse(int ms) override;
  int Current() const { return hz_; }
  void SetSink(AudioSink* sink) { sink_ = sink; }

 private:
  void Emit(double ms);
  void Flush();
  AudioSink* sink_;
  int hz_ = 0;
  double phase_ = 0;  // 0..1 through the wave
  double owed_ = 0;   // fractions of a sample not yet queued
  std::vector<int16_t> buffer_;
  size_t trailing_silence_ = 0;  // silent samples queued since the last tone's
};

}  // namespace qv
