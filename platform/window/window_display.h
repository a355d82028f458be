// SPDX-License-Identifier: MIT
#pragma once
// The window and the sound device, made with SDL2 in a module of their own
// (qv-sdl.so) that is loaded only when a window or sound is opened.
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/display.h"
#include "platform/keyboard/keyboard.h"
#include "platform/program/control.h"
#include "platform/sound/square_wave.h"

namespace qv {

// True when the environment names a display to open a window on (DISPLAY
// or WAYLAND_DISPLAY, not empty).
bool DisplayNamed();

// A window that shows the graphics pages at the 4:3 shape of a monitor,
// sharply scaled, and delivers the keys pressed in it. Closing it asks the
// program to end (an orderly end, exit code 0).
class Window : public Display, public KeySource {};

class SdlModule {
 public:
  virtual ~SdlModule() = default;
  // `on_break` is what Ctrl-C in the window does.
  virtual std::unique_ptr<Window> NewWindow(ProgramControl& control, std::function<void()> on_break) = 0;
  // The sound device, or nothing when none opens.
  virtual std::unique_ptr<AudioSink> OpenAudio() = 0;
};

// The module, loaded at the first call; nothing when it or SDL2 cannot be
// loaded (`error` says why).
SdlModule* LoadSdlModule(std::string* error = nullptr);

}  // namespace qv

// The module's one entry point.
extern "C" qv::SdlModule* qv_sdl_module();

namespace qv {

// The window as the program's display and key source, loading the module
// only when graphics start (Detect). Without the module or a screen,
// detection finds no hardware.
class WindowDisplay : public Display, public KeySource {
 public:
  WindowDisplay(ProgramControl& control, std::function<void()> on_break)
      : control_(control), on_break_(std::move(on_break)) {}
  int Detect() override;
  bool Open() override { return window_ && window_->Open(); }
  void Close() override {
    if (window_) window_->Close();
  }
  void Present(const uint8_t* pixels, const Palette& palette) override {
    if (window_) window_->Present(pixels, palette);
  }
  void Poll(KeyQueue& queue) override {
    if (window_) window_->Poll(queue);
  }
  // Until graphics start there is no window to give keys: the keyboard's
  // other sources decide.
  bool Ended() const override { return !window_ || window_->Ended(); }
  std::string WhyNotDetected() const override;

 private:
  ProgramControl& control_;
  std::function<void()> on_break_;
  std::unique_ptr<Window> window_;
  std::string load_error_;
};

// The sound device as an audio sink, opened at the first sound.
class SoundDevice : public AudioSink {
 public:
  void Queue(const int16_t* samples, size_t count) override;
  size_t Queued() const override { return device_ ? device_->Queued() : 0; }
  size_t BufferSamples() const override;
  void WaitUntilQueuedAtMost(size_t samples) override {
    if (device_) device_->WaitUntilQueuedAtMost(samples);
  }

 private:
  mutable bool tried_ = false;
  mutable std::unique_ptr<AudioSink> device_;
};

}  // namespace qv
