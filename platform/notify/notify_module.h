// SPDX-License-Identifier: MIT
#pragma once
// The notifier that talks to the freedesktop notification service on the
// session bus, made with GLib's GDBus in a module of its own (qv-notify.so):
// GLib is loaded only when a notification is sent.
#include <string>

#include "platform/notify/notifier.h"

namespace qv {

// The module's notifier, loaded at the first call; nothing when the module
// or GLib cannot be loaded (`error` says why).
Notifier* LoadDesktopNotifier(std::string* error = nullptr);

}  // namespace qv

// The module's one entry point.
extern "C" qv::Notifier* qv_notify_module();
