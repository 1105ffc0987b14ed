"""A stand-in for the desktop's file chooser portal on the test's session
bus: records every request the program makes and answers each with the next
of the answers given (a JSON list of {"uris": [...]} or {"cancel": true}).

    file_portal.py RECORD_FILE ANSWERS_JSON

It prints "ready" once it owns the portal's bus name."""
import json
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""
PORTAL_PATH = "/org/freedesktop/portal/desktop"

record_path, answers = sys.argv[1], json.loads(sys.argv[2])
connection = Gio.bus_get_sync(Gio.BusType.SESSION)


def request_path(sender, token):
    return f"{PORTAL_PATH}/request/{sender[1:].replace('.', '_')}/{token}"


def respond(caller, path, answer):
    # Every answer has its "uris", none when cancelled: the portal
    # (xdg-desktop-portal) adds the list to whatever the chooser answered.
    # GTK 4.18 reads the list without checking it is there, and an answer
    # without one crashes the program: not one a portal sends.
    response = 1 if answer.get("cancel") else 0
    results = {"uris": GLib.Variant("as", answer.get("uris", []))}
    # Sent to the caller alone, as the portal does: GTK listens without a match rule.
    connection.emit_signal(caller, path, "org.freedesktop.portal.Request", "Response",
                           GLib.Variant("(ua{sv})", (response, results)))
    return False


def on_call(conn, sender, path, interface, method, params, invocation):
    parent, title, options = params.unpack()
    with open(record_path, "a") as record:
        record.write(json.dumps({"parent": parent, "title": title, "options": {
            k: v for k, v in options.items() if isinstance(v, (bool, str, int))}}) + "\n")
    handle = request_path(sender, options.get("handle_token", "t"))
    invocation.return_value(GLib.Variant("(o)", (handle,)))
    answer = answers.pop(0) if answers else {"cancel": True}
    # A real portal answers once the user has chosen, never at once. An
    # answer sent at once can be dropped: GLib looks up who owns the portal's
    # name when the program subscribes to the answer, and discards a signal
    # that arrives before it knows (the page's input then waits for ever).
    GLib.timeout_add(300, respond, sender, handle, answer)


def on_get(conn, sender, path, interface, name):
    return GLib.Variant("u", 3)


node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
connection.register_object(PORTAL_PATH, node.interfaces[0], on_call, on_get, None)


def on_name(conn, name):
    print("ready", flush=True)


Gio.bus_own_name_on_connection(connection, "org.freedesktop.portal.Desktop",
                               Gio.BusNameOwnerFlags.NONE, on_name, None)
GLib.MainLoop().run()
