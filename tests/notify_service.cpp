// SPDX-License-Identifier: MIT
// A notification service for the tests: owns org.freedesktop.Notifications
// on the session bus it is started on (by the bus, on the first call) and
// writes each notification it is given as one JSON line to the file named
// by QV_NOTIFY_LOG. QV_NOTIFY_CAPS gives its capabilities, comma-separated
// (default "body"). It ends when the bus goes away.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Acts as a notification server on the session bus for the tests. main creates the loop and asks
// to own org.freedesktop.Notifications; when the connection is acquired, OnBus exports the
// interface described here, and each method call on it reaches OnCall. Notify arguments go to
// Record, which flattens them into one JSON object and appends it as a line to the log; the call
// is then answered with the next id from a counter. GetCapabilities answers from QV_NOTIFY_CAPS,
// which is read afresh on each call. Failing to get the name, or losing it, quits the loop and
// ends the process.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg direction="out" type="as"/></method>
    <method name="Notify">
      <arg direction="in" type="s"/><arg direction="in" type="u"/><arg direction="in" type="s"/>
      <arg direction="in" type="s"/><arg direction="in" type="s"/><arg direction="in" type="as"/>
      <arg direction="in" type="a{sv}"/><arg direction="in" type="i"/>
      <arg direction="out" type="u"/>
    </method>
    <method name="CloseNotification"><arg direction="in" type="u"/></method>
    <method name="GetServerInformation">
      <arg direction="out" type="s"/><arg direction="out" type="s"/>
      <arg direction="out" type="s"/><arg direction="out" type="s"/>
    </method>
  </interface>
</node>)";

// loop is global so OnNameLost can quit it. last_id is pre-incremented, so the first id returned
// is 1 and never 0.
GMainLoop* loop = nullptr;
guint32 last_id = 0;

// Only an unset variable gets the fallback; a variable set to "" stays empty.
std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : fallback;
}

// The format matches Notify's in-arguments. The & strings borrow from params and stay valid only
// while params lives. The @ values are new references to actions and hints, which is why both are
// unreffed below.
void Record(GVariant* params) {
  const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
  guint32 replaces = 0;
  gint32 timeout = 0;
  GVariant* actions = nullptr;
  GVariant* hints = nullptr;
  g_variant_get(params, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints, &timeout);
  nlohmann::json line = {{"app_name", app},
                         {"replaces_id", replaces},
                         {"app_icon", icon},
                         {"summary", summary},
                         {"body", body},
                         {"actions", g_variant_n_children(actions)},
                         {"expire_timeout", timeout}};
  GVariantIter it;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  g_variant_iter_init(&it, hints);
  // g_variant_iter_loop frees the previous key and value on each step. Byte hints such as urgency
  // become JSON numbers, string hints such as desktop-entry become strings, and any other type is
  // logged as its type string. With no hints at all, line has no "hints" key.
  while (g_variant_iter_loop(&it, "{&sv}", &key, &value)) {
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_BYTE)) {
      line["hints"][key] = g_variant_get_byte(value);
    } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
      line["hints"][key] = g_variant_get_string(value, nullptr);
    } else {
      line["hints"][key] = g_variant_get_type_string(value);
    }
  }
  g_variant_unref(actions);
  g_variant_unref(hints);
  // The file is opened in append mode and closed for each notification, so each line is on disk
  // before the Notify reply goes out. If it cannot be opened, the notification is not logged, but
  // the call still returns an id.
  const std::string path = Env("QV_NOTIFY_LOG", "notifications.log");
  if (std::FILE* f = std::fopen(path.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.dump().c_str());
    std::fclose(f);
  }
}

void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* params,
            GDBusMethodInvocation* call, gpointer) {
  const std::string m = method;
  if (m == "GetCapabilities") {
    GVariantBuilder caps;
    g_variant_builder_init(&caps, G_VARIANT_TYPE("as"));
    // For "body,body-markup" this yields two names. Empty pieces are skipped, so an empty
    // QV_NOTIFY_CAPS gives an empty capability list.
    gchar** names = g_strsplit(Env("QV_NOTIFY_CAPS", "body").c_str(), ",", -1);
    for (gchar** n = names; *n != nullptr; ++n) {
      if (**n != '\0') g_variant_builder_add(&caps, "s", *n);
    }
    g_strfreev(names);
    g_dbus_method_invocation_return_value(call, g_variant_new("(as)", &caps));
  } else if (m == "Notify") {
    Record(params);
    g_dbus_method_invocation_return_value(call, g_variant_new("(u)", ++last_id));
  } else if (m == "GetServerInformation") {
    g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "recorder", "Quorvale tests", "1", "1.2"));
  } else {
    // CloseNotification, and any other method, gets an empty reply.
    g_dbus_method_invocation_return_value(call, nullptr);
  }
}

// Runs when the bus connection is acquired, before the name is owned, so the object is registered
// by the time callers can reach the name. The vtable is static because GDBus keeps its pointer for
// as long as the object is registered.
void OnBus(GDBusConnection* bus, const gchar*, gpointer) {
  static const GDBusInterfaceVTable vtable = {OnCall, nullptr, nullptr, {}};
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, nullptr,
                                    nullptr, nullptr);
  g_dbus_node_info_unref(info);
}

// Also called when the name cannot be acquired at all, so a second instance exits instead of
// running on.
void OnNameLost(GDBusConnection*, const gchar*, gpointer) { g_main_loop_quit(loop); }

}  // namespace

// No name-acquired handler is needed; the process just runs the loop until OnNameLost quits it.
int main() {
  loop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE, OnBus, nullptr,
                 OnNameLost, nullptr, nullptr);
  g_main_loop_run(loop);
  return 0;
}
