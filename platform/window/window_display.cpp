#include "platform/modules/module_loader.h"
#include "platform/window/window_display.h"

namespace qv {

SdlModule* LoadSdlModule(std::string* error) {
  return LoadModuleOnce<SdlModule>("qv-sdl.so", "qv_sdl_module", error);
}

}  // namespace qv

namespace qv {

int WindowDisplay::Detect() {
  if (!window_) {
    SdlModule* module = LoadSdlModule(&load_error_);
    if (!module) return grNotDetected;
    window_ = module->NewWindow(control_, on_break_);
  }
  return window_->Detect();
}

void SoundDevice::Queue(const int16_t* samples, size_t count) {
  if (device_) device_->Queue(samples, count);
}

// Asked first when a sound starts: the device is opened here.
size_t SoundDevice::BufferSamples() const {
  if (!tried_) {
    tried_ = true;
    if (SdlModule* module = LoadSdlModule()) device_ = module->OpenAudio();
  }
  return device_ ? device_->BufferSamples() : 0;
}

}  // namespace qv
