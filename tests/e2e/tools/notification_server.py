"""A stand-in for the desktop's notification server on the test's session
bus (org.freedesktop.Notifications at /org/freedesktop/Notifications, as
freedesktop.org's desktop notifications standard, version 1.2, defines it):
records every call it gets as a JSON line and answers as a server does.

    notification_server.py RECORD_FILE

It prints "ready" once it owns the name. Commands on standard input, one a
line, each answered with "ok" once done:

    invoke ID TOKEN   the user clicks notification ID: ActivationToken (when
                      TOKEN is not "-"), ActionInvoked "default", then, as
                      the notification is not resident, NotificationClosed
                      with reason 2 (dismissed by the user)
"""
import json
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities">
      <arg type="as" name="capabilities" direction="out"/>
    </method>
    <method name="Notify">
      <arg type="s" name="app_name" direction="in"/>
      <arg type="u" name="replaces_id" direction="in"/>
      <arg type="s" name="app_icon" direction="in"/>
      <arg type="s" name="summary" direction="in"/>
      <arg type="s" name="body" direction="in"/>
      <arg type="as" name="actions" direction="in"/>
      <arg type="a{sv}" name="hints" direction="in"/>
      <arg type="i" name="expire_timeout" direction="in"/>
      <arg type="u" name="id" direction="out"/>
    </method>
    <method name="CloseNotification">
      <arg type="u" name="id" direction="in"/>
    </method>
    <method name="GetServerInformation">
      <arg type="s" name="name" direction="out"/>
      <arg type="s" name="vendor" direction="out"/>
      <arg type="s" name="version" direction="out"/>
      <arg type="s" name="spec_version" direction="out"/>
    </method>
    <signal name="NotificationClosed">
      <arg type="u" name="id"/>
      <arg type="u" name="reason"/>
    </signal>
    <signal name="ActionInvoked">
      <arg type="u" name="id"/>
      <arg type="s" name="action_key"/>
    </signal>
    <signal name="ActivationToken">
      <arg type="u" name="id"/>
      <arg type="s" name="activation_token"/>
    </signal>
  </interface>
</node>
"""
NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
# Reasons of NotificationClosed.
DISMISSED, CLOSED_BY_CALL = 2, 3

record_path = sys.argv[1]
connection = Gio.bus_get_sync(Gio.BusType.SESSION)
shown = {}  # id -> the Notify call's record, while on screen
last_id = 0


def record(entry):
    with open(record_path, "a") as f:
        f.write(json.dumps(entry) + "\n")


def emit(signal, signature, values):
    # To everyone, as servers do: clients subscribe by the server's name.
    connection.emit_signal(None, PATH, NAME, signal, GLib.Variant(signature, values))


def hint_value(value):
    return value if isinstance(value, (bool, int, float, str)) else repr(value)


def notify(sender, args):
    global last_id
    app_name, replaces_id, app_icon, summary, body, actions, hints, expire = args
    # A replaces_id that names a notification on screen replaces it in
    # place and keeps its id; any other gets a new id, never 0.
    if replaces_id in shown:
        nid = replaces_id
    else:
        last_id += 1
        nid = last_id
    entry = {"call": "Notify", "id": nid, "sender": sender, "app_name": app_name,
             "replaces_id": replaces_id, "app_icon": app_icon, "summary": summary, "body": body,
             "actions": actions, "hints": {k: hint_value(v) for k, v in hints.items()},
             "expire_timeout": expire}
    shown[nid] = entry
    record(entry)
    return nid


def close(nid):
    known = nid in shown
    record({"call": "CloseNotification", "id": nid, "known": known})
    if known:
        del shown[nid]
        emit("NotificationClosed", "(uu)", (nid, CLOSED_BY_CALL))


def on_call(conn, sender, path, interface, method, params, invocation):
    args = params.unpack()
    if method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "quillon tests", "1", "1.2")))
    elif method == "Notify":
        invocation.return_value(GLib.Variant("(u)", (notify(sender, args),)))
    elif method == "CloseNotification":
        close(args[0])
        invocation.return_value(None)


def on_command(channel, condition):
    line = sys.stdin.readline()
    if not line:
        GLib.MainLoop.quit(loop)
        return False
    words = line.split()
    if words and words[0] == "invoke":
        nid, token = int(words[1]), words[2]
        if token != "-":
            emit("ActivationToken", "(us)", (nid, token))
        emit("ActionInvoked", "(us)", (nid, "default"))
        if shown.pop(nid, None) is not None:
            emit("NotificationClosed", "(uu)", (nid, DISMISSED))
        record({"call": "invoked", "id": nid, "token": token})
    connection.flush_sync(None)
    print("ok", flush=True)
    return True


node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
connection.register_object(PATH, node.interfaces[0], on_call, None, None)


def on_name(conn, name):
    print("ready", flush=True)


Gio.bus_own_name_on_connection(connection, NAME, Gio.BusNameOwnerFlags.NONE, on_name, None)
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                  GLib.IOCondition.IN | GLib.IOCondition.HUP, on_command)
loop = GLib.MainLoop()
loop.run()
