// SPDX-License-Identifier: MIT
// The module qv-chafa.so: the libchafa encoders behind the interface of
// platform/pictures/chafa_module.h.
#include "platform/pictures/chafa_module.h"
#include "platform/pictures/chafa/chafa_encoder.h"

namespace qv {

namespace {

class Module : public ChafaModule {
 public:
  unsigned EnvironmentProtocols(char** envp) override { return ChafaEnvironmentProtocols(envp); }
  std::unique_ptr<PictureEncoder> NewEncoder(PictureProtocol protocol) override { return NewChafaEncoder(protocol); }
};

}  // namespace

}  // namespace qv

extern "C" qv::ChafaModule* qv_chafa_module() {
  static qv::Module module;
  return &module;
}
