// SPDX-License-Identifier: MIT
#include "platform/window/window_display.h"

#include <cstdlib>

#include "platform/modules/module_loader.h"

namespace qv {

// Returns null and fills `error` when qv-sdl.so or its entry point cannot be loaded.
SdlModule* LoadSdlModule(std::string* error) { return LoadModuleOnce<SdlModule>("qv-sdl.so", "qv_sdl_module", error); }

}  // namespace qv

namespace qv {

// A variable that is set but empty does not count.
bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// The window is made once; while the module fails to load, window_ stays null and each call asks
// for the module again.
int WindowDisplay::Detect() {
  if (!window_) {
    SdlModule* module = LoadSdlModule(&load_error_);
    if (!module) return grNotDetected;
    window_ = module->NewWindow(control_, on_break_);
  }
  return window_->Detect();
}

// Empty when nothing failed.
std::string WindowDisplay::WhyNotDetected() const {
  if (window_) return window_->WhyNotDetected();
  if (load_error_.empty()) return {};
  std::string why = "the window module could not be loaded: " + load_error_;
  // The module's own library missing: the one package to install.
  if (load_error_.find("libSDL2") != std::string::npos) why += " (install the package libsdl2-2.0-0)";
  return why;
}

// Samples queued before BufferSamples has opened the device are dropped.
void SoundDevice::Queue(const int16_t* samples, size_t count) {
  if (device_) device_->Queue(samples, count);
}

// Asked first when a sound starts: the device is opened here.
size_t SoundDevice::BufferSamples() const {
  // tried_ latches, so a device that fails to open is not tried again and BufferSamples returns 0.
  if (!tried_) {
    tried_ = true;
    if (SdlModule* module = LoadSdlModule()) device_ = module->OpenAudio();
  }
  return device_ ? device_->BufferSamples() : 0;
}

}  // namespace qv
