// SPDX-License-Identifier: MIT
#include "platform/modules/module_loader.h"
#include "platform/pictures/chafa_module.h"

namespace qv {

// Passes the module's file name and entry symbol to LoadModuleOnce, with `error` passed through
// unchanged.
ChafaModule* LoadChafaModule(std::string* error) {
  return LoadModuleOnce<ChafaModule>("qv-chafa.so", "qv_chafa_module", error);
}

}  // namespace qv
