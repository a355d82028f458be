// SPDX-License-Identifier: MIT
#pragma once
// The picture encoders, made with libchafa in a module of their own
// (qv-chafa.so) that is loaded only when pictures are shown in the terminal:
// libchafa brings glib, which the report modes must not load.
#include <memory>
#include <string>

#include "platform/pictures/terminal_pictures.h"

namespace qv {

class ChafaModule {
 public:
  virtual ~ChafaModule() = default;
  // The protocols the environment names, as ProtocolBit bits.
  virtual unsigned EnvironmentProtocols(char** envp) = 0;
  virtual std::unique_ptr<PictureEncoder> NewEncoder(PictureProtocol protocol) = 0;
};

// The module, loaded at the first call; nothing when it or libchafa cannot
// be loaded (`error` says why).
ChafaModule* LoadChafaModule(std::string* error = nullptr);

}  // namespace qv

// The module's one entry point.
extern "C" qv::ChafaModule* qv_chafa_module();
