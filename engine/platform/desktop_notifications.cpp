/*
 * Builds a callable that shows a reminder through the session bus. The environment is checked when
 * the presenter is made, but the connection is opened by the first reminder and kept for later
 * ones. Each reminder becomes one method call message, and a failure while connecting, building or
 * queueing it comes back as false.
 */
#include "engine/platform/desktop_notifications.hpp"

#include <dbus/dbus.h>

#include <cstdlib>
#include <memory>

#include "engine/core/log.hpp"

namespace engine {
namespace {

// A private connection has to be closed by its owner before the last reference is dropped; unref
// alone does not close it.
struct BusCloser {
  void operator()(DBusConnection* c) const {
    dbus_connection_close(c);
    dbus_connection_unref(c);
  }
};

bool appendText(DBusMessageIter& it, const std::string& text) {
  // The bus refuses strings that are not UTF-8; such a text is not sent at all.
  if (!dbus_validate_utf8(text.c_str(), nullptr)) return false;
  const char* p = text.c_str();
  return dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &p);
}

bool notify(DBusConnection* bus, const LocalNotification& n) {
  DBusMessage* msg = dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                  "org.freedesktop.Notifications", "Notify");
  if (!msg) return false;
  DBusMessageIter it, list;
  dbus_message_iter_init_append(msg, &it);
  const dbus_uint32_t replaces = 0;
  const dbus_int32_t timeout = -1;
  bool ok = appendText(it, n.title) && dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &replaces) &&
            appendText(it, "") && appendText(it, n.title) && appendText(it, n.message);
  // The action list and the hint map are empty but must still be present, in this order, for the
  // argument types to match the method's signature.
  ok = ok && dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &list) &&
       dbus_message_iter_close_container(&it, &list);
  ok = ok && dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &list) &&
       dbus_message_iter_close_container(&it, &list);
  ok = ok && dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &timeout);
  // Sent without waiting for the daemon's answer: a slow desktop never holds a frame.
  ok = ok && dbus_connection_send(bus, msg, nullptr);
  dbus_message_unref(msg);
  if (ok) dbus_connection_flush(bus);
  return ok;
}

}  // namespace

NotificationScheduler::Presenter desktopNotificationPresenter() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) {
    log::info("notifications: no desktop session bus; reminders that fall due go to the log");
    return {};
  }
  // A unique_ptr captured directly would make the lambda move-only; shared ownership lets its
  // copies use one connection and one attempt.
  auto bus = std::make_shared<std::unique_ptr<DBusConnection, BusCloser>>();
  auto tried = std::make_shared<bool>(false);
  return [bus, tried](const LocalNotification& n) -> bool {
    // One attempt per presenter: after a failed connection, later reminders return false without
    // trying again.
    if (!*bus && !*tried) {
      *tried = true;
      DBusError err;
      dbus_error_init(&err);
      DBusConnection* c = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
      if (!c) {
        log::info("notifications: cannot reach the desktop session bus (", err.message ? err.message : "no reason",
                  ")");
        dbus_error_free(&err);
        return false;
      }
      // libdbus would otherwise end the whole process when the bus goes away.
      dbus_connection_set_exit_on_disconnect(c, false);
      bus->reset(c);
    }
    return *bus && dbus_connection_get_is_connected(bus->get()) && notify(bus->get(), n);
  };
}

}  // namespace engine
