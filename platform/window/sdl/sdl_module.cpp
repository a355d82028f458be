// SPDX-License-Identifier: MIT
// The module qv-sdl.so: the SDL2 window and sound device behind the
// interfaces of platform/window/window_display.h.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/window/sdl/sdl_display.h"
#include "platform/window/window_display.h"

namespace qv {

namespace {

class SdlAudioSink : public AudioSink {
 public:
  explicit SdlAudioSink(SDL_AudioDeviceID device) : device_(device) {}
  ~SdlAudioSink() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(0) == 0) SDL_Quit();
  }
  void Queue(const int16_t* samples, size_t count) override {
    // A failed queue only loses sound; the program goes on silently.
    (void)SDL_QueueAudio(device_, samples, static_cast<Uint32>(count * sizeof(int16_t)));
  }
  size_t Queued() const override { return SDL_GetQueuedAudioSize(device_) / sizeof(int16_t); }
  size_t BufferSamples() const override { return buffer_; }
  void WaitUntilQueuedAtMost(size_t samples) override {
    // The device takes a buffer at a time; give up when it stops taking.
    size_t last = Queued();
    Uint64 since = SDL_GetTicks64();
    while (last > samples) {
      SDL_Delay(1);
      const size_t now = Queued();
      if (now < last) {
        last = now;
        since = SDL_GetTicks64();
      } else if (SDL_GetTicks64() - since > 250) {
        return;
      }
    }
  }

  void SetBuffer(size_t samples) { buffer_ = samples; }

 private:
  SDL_AudioDeviceID device_;
  size_t buffer_ = 512;
};

// Sound libraries report a missing device on stderr: keep it quiet while the
// device is opened, a machine without sound simply runs silently.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }

 private:
  int saved_ = -1;
};

class Module : public SdlModule {
 public:
  std::unique_ptr<Window> NewWindow(ProgramControl& control, std::function<void()> on_break) override {
    return std::make_unique<SdlDisplay>(control, std::move(on_break));
  }

  std::unique_ptr<AudioSink> OpenAudio() override {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = SquareWaveSpeaker::kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = nullptr;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      if (SDL_WasInit(0) == 0) SDL_Quit();
      return nullptr;
    }
    SDL_PauseAudioDevice(device, 0);
    auto sink = std::make_unique<SdlAudioSink>(device);
    sink->SetBuffer(have.samples != 0 ? have.samples : want.samples);
    return sink;
  }
};

}  // namespace

}  // namespace qv

extern "C" qv::SdlModule* qv_sdl_module() {
  static qv::Module module;
  return &module;
}
