/*
 * Plays the speaker as a square wave queued to an SDL audio device. Sound, NoSound and Elapse
 * decide how long the current tone lasts, Emit turns those milliseconds into buffered samples with
 * a fractional carry, and Flush passes the buffer to the sink. SdlSpeaker opens the device and
 * gives its DeviceSink to the base class; without a device the sink stays null and every call is
 * silent.
 */
#include "platform/sdl_speaker.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>

namespace qv {

// A tone replaced before any Elapse still gets a fixed slice of samples; a tone that already had
// time of its own gets none here.
void SquareWaveSpeaker::Untimed() {
  if (hz_ != 0 && !timed_) Emit(kUntimedSliceMs);
}

void SquareWaveSpeaker::Sound(int hz) {
  Untimed();
  hz_ = hz > 0 ? hz : 0;
  timed_ = false;
}

void SquareWaveSpeaker::NoSound() {
  Untimed();
  hz_ = 0;
  timed_ = true;
  Flush();
}

void SquareWaveSpeaker::Elapse(int ms) {
  if (ms <= 0) return;
  timed_ = true;
  // Silence only needs queuing behind a tone still playing; otherwise the
  // device is silent anyway and nothing should pile up.
  if (hz_ == 0 && (!sink_ || (buffer_.empty() && sink_->Queued() == 0))) return;
  Emit(ms);
  Flush();
}

void SquareWaveSpeaker::Emit(double ms) {
  if (!sink_) return;
  // At 44100 Hz one millisecond is 44.1 samples: 44 are queued and 0.1 carries over in owed_, so
  // ten such calls queue 441.
  owed_ += ms * kRate / 1000.0;
  const auto count = static_cast<size_t>(owed_);
  owed_ -= static_cast<double>(count);
  const double step = static_cast<double>(hz_) / kRate;
  for (size_t i = 0; i < count; ++i) {
    int16_t s = 0;
    if (hz_ != 0) {
      s = phase_ < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
      phase_ += step;
      phase_ -= std::floor(phase_);
    }
    buffer_.push_back(s);
  }
  if (buffer_.size() >= 2048) Flush();
}

void SquareWaveSpeaker::Flush() {
  if (sink_ && !buffer_.empty()) sink_->Queue(buffer_.data(), buffer_.size());
  buffer_.clear();
}

class SdlSpeaker::DeviceSink : public AudioSink {
 public:
  explicit DeviceSink(SDL_AudioDeviceID dev) : dev_(dev) {}
  void Queue(const int16_t* samples, size_t count) override {
    SDL_QueueAudio(dev_, samples, static_cast<Uint32>(count * sizeof(int16_t)));
  }
  size_t Queued() const override { return SDL_GetQueuedAudioSize(dev_) / sizeof(int16_t); }

 private:
  SDL_AudioDeviceID dev_;
};

SdlSpeaker::SdlSpeaker() : SquareWaveSpeaker(nullptr) {}

std::unique_ptr<SdlSpeaker> SdlSpeaker::Open() {
  std::unique_ptr<SdlSpeaker> speaker(new SdlSpeaker());
  // Sound libraries report a missing device on stderr: keep it quiet, a
  // machine without sound simply runs silently.
  std::fflush(stderr);
  const int saved = dup(2);
  const int null = ::open("/dev/null", O_WRONLY);
  // stderr is redirected only when both descriptors opened, and it is restored below under the
  // same condition.
  if (saved >= 0 && null >= 0) dup2(null, 2);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = nullptr;
    speaker->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (speaker->device_ != 0) {
      speaker->sink_ = std::make_unique<DeviceSink>(speaker->device_);
      speaker->SetSink(speaker->sink_.get());
      SDL_PauseAudioDevice(speaker->device_, 0);
    } else {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  if (saved >= 0 && null >= 0) dup2(saved, 2);
  if (saved >= 0) close(saved);
  if (null >= 0) close(null);
  return speaker;
}

SdlSpeaker::~SdlSpeaker() {
  if (device_ != 0) {
    // The sink is detached before the device closes, so no later Queue reaches the closed device.
    SetSink(nullptr);
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

}  // namespace qv
