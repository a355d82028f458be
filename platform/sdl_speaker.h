#pragma once
// The speaker as a square wave through the sound device. Tones are timed by
// the clock: every Delay tells the speaker how long the current tone has
// sounded, and exactly that many samples are queued. A Sound that follows
// another Sound with no delay between them (the set-up program's error
// warble: 80,080 such steps) sounds for a fixed slice of 1/80 ms, so the
// warble lasts about one second. Without a sound device everything stays
// silent and nothing is reported.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/speaker.h"

namespace qv {

// Where the samples go: the sound device, or a test's buffer.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void Queue(const int16_t* samples, size_t count) = 0;
  // Samples queued and not yet played.
  virtual size_t Queued() const = 0;
};

class SquareWaveSpeaker : public Speaker {
 public:
  static constexpr int kRate = 44100;
  static constexpr int16_t kAmplitude = 4000;
  // How long a Sound with no delay behind it lasts (1 s over 80,080 steps).
  static constexpr double kUntimedSliceMs = 1000.0 / 80080.0;

  explicit SquareWaveSpeaker(AudioSink* sink) : sink_(sink) {}
  void Sound(int hz) override;
  void NoSound() override;
  // `ms` milliseconds of the current tone (or silence) have passed.
  void Elapse(int ms);
  int Current() const { return hz_; }

 protected:
  void SetSink(AudioSink* sink) { sink_ = sink; }

 private:
  void Emit(double ms);
  void Flush();
  void Untimed();
  AudioSink* sink_;
  int hz_ = 0;
  bool timed_ = true;   // the current tone has had time of its own
  double phase_ = 0;    // 0..1 through the wave
  double owed_ = 0;     // fractions of a sample not yet queued
  std::vector<int16_t> buffer_;
};

class SdlSpeaker : public SquareWaveSpeaker {
 public:
  // Always gives a speaker; a silent one when no sound device opens.
  static std::unique_ptr<SdlSpeaker> Open();
  ~SdlSpeaker() override;
  bool HasDevice() const { return device_ != 0; }

 private:
  SdlSpeaker();
  class DeviceSink;
  std::unique_ptr<DeviceSink> sink_;
  uint32_t device_ = 0;
};

}  // namespace qv
