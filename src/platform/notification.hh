// Desktop notifications (org.freedesktop.Notifications on the session bus),
// sent by gdbus, GLib's D-Bus tool, in the background: the program links no
// D-Bus library, and a bus or a service that does not answer never holds
// the editor up. Where there is no session bus, or no gdbus, nothing is sent.
#pragma once

#include <string>
#include <vector>

namespace vellux::platform {

// The notification's summary, UTF-8 (plain text).
void notify_desktop(const std::string& summary);

// The command line that sends it, gdbus's path first; empty without gdbus.
std::vector<std::string> notification_command(const std::string& gdbus, const std::string& summary);
// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the socket
// $XDG_RUNTIME_DIR/bus where it exists; empty when there is none (no bus is
// ever started for a notification).
std::string session_bus_address();

// Reaps the senders that have ended.
void reap_notifications();

}  // namespace vellux::platform
