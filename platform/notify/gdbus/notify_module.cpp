// SPDX-License-Identifier: MIT
// The module qv-notify.so: desktop notifications through the freedesktop
// notification service (org.freedesktop.Notifications) on the session bus,
// with GLib's GDBus, behind the interface of platform/notify/notifier.h.
#include <gio/gio.h>

#include <algorithm>
#include <memory>

#include "platform/notify/notify_module.h"

namespace qv {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr int kTimeoutMs = -1;  // the bus's own default (25 s): room for the service to be started

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using Error = std::unique_ptr<GError, ErrorFree>;
struct UnrefObject {
  void operator()(gpointer p) const { g_object_unref(p); }
};
struct UnrefVariant {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, UnrefVariant>;

// An error's message in one line, without the remote error's name.
std::string Message(GError* e) {
  if (e == nullptr) return "no reason given";
  if (g_dbus_error_is_remote_error(e)) g_dbus_error_strip_remote_error(e);
  std::string text = e->message;
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

bool NoService(const GError* e) {
  return g_error_matches(e, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(e, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

NotifyResult Failure(NotifyResult::Status status, std::string reason) {
  NotifyResult r;
  r.status = status;
  r.reason = "no desktop notification sent: " + std::move(reason);
  return r;
}

NotifyResult CallFailure(GError* e) {
  if (NoService(e)) return Failure(NotifyResult::Status::kNoService, "no notification service on the session bus");
  return Failure(NotifyResult::Status::kFailed, "the notification service answered: " + Message(e));
}

class Module : public Notifier {
 public:
  NotifyResult Send(const Notification& n) override {
    GError* raw = nullptr;
    std::unique_ptr<GDBusConnection, UnrefObject> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    Error error(raw);
    if (!bus) return Failure(NotifyResult::Status::kNoBus, "no session bus (" + Message(error.get()) + ")");
    // A bus that goes away ends the call, not the program.
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);

    // What the service shows: a body at all, and markup in it.
    raw = nullptr;
    Variant caps(g_dbus_connection_call_sync(bus.get(), kService, kPath, kInterface, "GetCapabilities", nullptr,
                                             G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr,
                                             &raw));
    error.reset(raw);
    if (!caps) return CallFailure(error.get());
    bool body = false, markup = false;
    {
      GVariantIter* it = nullptr;
      const gchar* cap = nullptr;
      g_variant_get(caps.get(), "(as)", &it);
      while (g_variant_iter_loop(it, "&s", &cap)) {
        body = body || g_strcmp0(cap, "body") == 0;
        markup = markup || g_strcmp0(cap, "body-markup") == 0;
      }
      g_variant_iter_free(it);
    }
    // A service that reads markup would take "<" and "&" of a name as markup.
    std::string text = body ? n.body : std::string();
    if (markup) {
      gchar* escaped = g_markup_escape_text(text.c_str(), -1);
      text = escaped;
      g_free(escaped);
    }

    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(static_cast<guchar>(n.urgency)));
    if (!n.desktop_entry.empty()) {
      g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(n.desktop_entry.c_str()));
    }
    GVariant* args = g_variant_new("(susssas@a{sv}i)", n.app_name.c_str(), 0u, n.icon.c_str(), n.summary.c_str(),
                                   text.c_str(), nullptr, g_variant_builder_end(&hints), -1);
    raw = nullptr;
    Variant reply(g_dbus_connection_call_sync(bus.get(), kService, kPath, kInterface, "Notify", args,
                                              G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr,
                                              &raw));
    error.reset(raw);
    if (!reply) return CallFailure(error.get());
    NotifyResult r;
    r.status = NotifyResult::Status::kSent;
    guint32 id = 0;
    g_variant_get(reply.get(), "(u)", &id);
    r.id = id;
    return r;
  }
};

}  // namespace

}  // namespace qv

extern "C" qv::Notifier* qv_notify_module() {
  static qv::Module module;
  return &module;
}
