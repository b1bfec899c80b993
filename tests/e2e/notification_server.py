"""A stand-in for the desktop's notification server on the test's private session bus.

It owns org.freedesktop.Notifications, writes each Notify call it gets as a line of JSON to the
file given as its first argument, and, when a test calls its own Activate(id) method, emits
ActionInvoked(id, "default") as a person's click on the notification would.
"""
import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
  <interface name="org.quillnest.TestNotifications">
    <method name="Activate"><arg type="u" direction="in"/></method>
  </interface>
</node>
"""

PATH = "/org/freedesktop/Notifications"
log_path = sys.argv[1]
shown = [0]


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "Notify":
        app, replaces, icon, summary, body, actions, hints, timeout = parameters.unpack()
        shown[0] = replaces or shown[0] + 1
        with open(log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps({"id": shown[0], "app": app, "summary": summary, "body": body,
                                  "actions": actions}, ensure_ascii=False) + "\n")
        invocation.return_value(GLib.Variant("(u)", (shown[0],)))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("test", "quillnest", "1", "1.2")))
    elif method == "Activate":
        (notification,) = parameters.unpack()
        connection.emit_signal(None, PATH, "org.freedesktop.Notifications", "ActionInvoked",
                               GLib.Variant("(us)", (notification, "default")))
        invocation.return_value(None)
    else:
        invocation.return_value(None)


def on_bus(connection, name):
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    for interface in node.interfaces:
        connection.register_object(PATH, interface, on_call, None, None)


def on_name(connection, name):
    print("ready", flush=True)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications",
                 Gio.BusNameOwnerFlags.NONE, on_bus, on_name, lambda *args: sys.exit(1))
GLib.MainLoop().run()
