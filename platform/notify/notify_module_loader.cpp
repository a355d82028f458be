// SPDX-License-Identifier: MIT
#include "platform/modules/module_loader.h"
#include "platform/notify/notify_module.h"

namespace qv {

// Passes the module's file name and entry symbol to LoadModuleOnce, with `error` passed through
// unchanged.
Notifier* LoadDesktopNotifier(std::string* error) {
  return LoadModuleOnce<Notifier>("qv-notify.so", "qv_notify_module", error);
}

}  // namespace qv
