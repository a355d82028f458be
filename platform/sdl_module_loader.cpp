/*
 * Loads the SDL module on demand and uses it for two things: detecting and creating the graphics
 * window, and opening the sound device when the first samples arrive.
 */
#include "platform/module_loader.h"
#include "platform/sdl_module.h"

namespace qv {

SdlModule* LoadSdlModule(std::string* error) { return LoadModuleOnce<SdlModule>("qv-sdl.so", "qv_sdl_module", error); }

}  // namespace qv

namespace qv {

// Without the module the display reports grNotDetected; the window is made once, and later calls
// ask the same window.
int WindowDisplay::Detect() {
  if (!window_) {
    SdlModule* module = LoadSdlModule(&load_error_);
    if (!module) return grNotDetected;
    window_ = module->NewWindow(control_, on_break_);
  }
  return window_->Detect();
}

void SoundDevice::Queue(const int16_t* samples, size_t count) {
  // tried_ is set before loading, so a failed load is not tried again, and samples are dropped
  // while there is no device.
  if (!tried_) {
    tried_ = true;
    if (SdlModule* module = LoadSdlModule()) device_ = module->OpenAudio();
  }
  if (device_) device_->Queue(samples, count);
}

}  // namespace qv
