#!/usr/bin/python3
"""A desktop notification service for the tests: owns
org.freedesktop.Notifications on the session bus that DBUS_SESSION_BUS_ADDRESS
names, answers Notify with a new id and writes each call as one JSON line to
the file given; touches READY_FILE once the name is its own.

    notification_service.py CALLS_FILE READY_FILE
"""
import json
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>
"""

calls_file, ready_file = sys.argv[1], sys.argv[2]
count = 0


def on_call(connection, sender, path, interface, method, args, invocation):
    global count
    if method == "Notify":
        count += 1
        names = ["app_name", "replaces_id", "app_icon", "summary", "body", "actions", "hints", "expire_timeout"]
        with open(calls_file, "a", encoding="utf-8") as f:
            f.write(json.dumps(dict(zip(names, args.unpack())), ensure_ascii=False) + "\n")
        invocation.return_value(GLib.Variant("(u)", (count,)))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body"],)))
    else:
        invocation.return_value(GLib.Variant("(ssss)", ("test", "vellux-tests", "1", "1.2")))


def on_bus(connection, name):
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    connection.register_object("/org/freedesktop/Notifications", node.interfaces[0], on_call, None, None)


def on_name(connection, name):
    open(ready_file, "w").close()


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE,
                 on_bus, on_name, lambda *a: sys.exit("the name is taken"))
GLib.MainLoop().run()
