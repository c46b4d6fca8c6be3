// GLib's headers use the names Qt keeps as keywords: no Qt header here.
#include <gio/gio.h>

#include "support/session_bus_close.h"

namespace quorl::testing {

void outliveTheSessionBus()
{
    GError *error = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (error)
        g_error_free(error);
    if (!bus)
        return;
    // GLib keeps the shared connection only while someone holds it: held
    // here for the rest of the process, it is the one libsecret gets.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
}

} // namespace quorl::testing
