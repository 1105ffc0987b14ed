"""Reads the accessibility tree that GTK publishes on the session's
accessibility bus: how the tests see what a window shows (menu items, the
texts of a dialog) and where it is, without pixels."""
import re
from dataclasses import dataclass

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from harness import wait_until  # noqa: E402

_FLAGS = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
          | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
_ROOT = "/org/a11y/atspi/accessible/root"
_ACCESSIBLE = "org.a11y.atspi.Accessible"
_TIMEOUT_MS = 5000
_RELATIVE_TO_WINDOW = 1
_STATE_FOCUSED = 12  # ATSPI_STATE_FOCUSED
_LABELLED_BY = 2  # ATSPI_RELATION_LABELLED_BY


@dataclass
class Node:
    role: str
    name: str
    x: int
    y: int
    width: int
    height: int
    window: str  # name of the top-level window the node is in
    depth: int   # 0 for the top-level window
    address: tuple = ()  # (bus name, object path), to ask the node more
    shortcut: str = ""  # a menu item's key, where the item says it itself (GTK 4.18)

    @property
    def centre(self):
        return self.x + self.width // 2, self.y + self.height // 2


class Accessibility:
    def __init__(self, session_bus_address):
        session = Gio.DBusConnection.new_for_address_sync(session_bus_address, _FLAGS, None, None)
        address = self._call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                             "GetAddress")[0]
        self.bus = Gio.DBusConnection.new_for_address_sync(address, _FLAGS, None, None)

    @staticmethod
    def _call(conn, name, path, interface, method, args=None):
        return conn.call_sync(name, path, interface, method, args, None,
                              Gio.DBusCallFlags.NONE, _TIMEOUT_MS, None).unpack()

    def _get(self, name, path, interface, prop):
        return self._call(self.bus, name, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (interface, prop)))[0]

    def _pid_of(self, name):
        return self._call(self.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                          GLib.Variant("(s)", (name,)))[0]

    def _applications(self, pid):
        apps = self._call(self.bus, "org.a11y.atspi.Registry", _ROOT, _ACCESSIBLE, "GetChildren")[0]
        return [(name, path) for name, path in apps if self._pid_of(name) == pid]

    def nodes(self, pid):
        """Every node shown by the process `pid`; nodes that vanish while
        being read are skipped."""
        found = []
        for name, path in self._applications(pid):
            for window_name, window_path in self._children(name, path):
                self._walk(name, window_path, self._name(name, window_path), 0, found)
        return found

    def _children(self, name, path):
        try:
            return self._call(self.bus, name, path, _ACCESSIBLE, "GetChildren")[0]
        except GLib.Error:
            return []

    def _name(self, name, path):
        try:
            return self._get(name, path, _ACCESSIBLE, "Name")
        except GLib.Error:
            return ""

    def _walk(self, name, path, window, depth, found):
        try:
            role = self._role(name, path)
            label = self._get(name, path, _ACCESSIBLE, "Name") or self._label(name, path)
            x, y, w, h = self._call(self.bus, name, path, "org.a11y.atspi.Component", "GetExtents",
                                    GLib.Variant("(u)", (_RELATIVE_TO_WINDOW,)))[0]
        except GLib.Error:
            return
        shortcut = self._shortcut(name, path) if role == "menu item" else ""
        found.append(Node(role, label, x, y, w, h, window, depth, (name, path), shortcut))
        for child_name, child_path in self._children(name, path):
            self._walk(child_name, child_path, window, depth + 1, found)

    def _role(self, name, path):
        """The role's name. The engine's web process (WebKitGTK 2.54) leaves
        it empty where it names the role only in the user's language; in the
        tests' C locale that is the same name."""
        return (self._call(self.bus, name, path, _ACCESSIBLE, "GetRoleName")[0]
                or self._call(self.bus, name, path, _ACCESSIBLE, "GetLocalizedRoleName")[0])

    def _label(self, name, path):
        """The name a screen reader gives a node that has none of its own:
        that of the label it is labelled by, or the label's text, as GTK
        4.18 labels its menu items (by a label that has only its text)."""
        relations = self._call(self.bus, name, path, _ACCESSIBLE, "GetRelationSet")[0]
        for kind, targets in relations:
            if kind == _LABELLED_BY and targets:
                return self._name(*targets[0]) or self._text(*targets[0])
        return ""

    def _text(self, name, path):
        try:
            return self._call(self.bus, name, path, "org.a11y.atspi.Text", "GetText",
                              GLib.Variant("(ii)", (0, -1)))[0]
        except GLib.Error:
            return ""

    def _shortcut(self, name, path):
        """The key a menu item shows. GTK 4.18 gives it as the item's
        attribute, followed by the item's mnemonic (Alt and the underlined
        letter), which the item does not show; GTK 4.8 as a label inside the
        item, which the walk finds as a node of its own."""
        attributes = self._call(self.bus, name, path, _ACCESSIBLE, "GetAttributes")[0]
        keys = attributes.get("keyshortcuts", "").split()
        return " ".join(k for k in keys if not re.fullmatch(r"Alt\+\w", k))

    def focused(self, node):
        """Whether the node has the keyboard focus (an item of an open menu
        has it while the arrow keys are on it)."""
        name, path = node.address
        try:
            low, high = self._call(self.bus, name, path, _ACCESSIBLE, "GetState")[0][:2]
        except GLib.Error:
            return False
        return bool((low | high << 32) >> _STATE_FOCUSED & 1)

    def text_attributes(self, node):
        """The attributes of the node's text as a whole (family-name, size,
        weight, ...): the font the toolkit lays the text out with."""
        name, path = node.address
        return self._call(self.bus, name, path, "org.a11y.atspi.Text", "GetDefaultAttributes")[0]

    def wait_node(self, pid, role, name, window=None, timeout=10.0):
        """Waits for a visible node with this role and name; returns it."""
        def find():
            for node in self.nodes(pid):
                if (node.role == role and node.name == name and node.width > 0
                        and (window is None or node.window == window)):
                    return node
            return None
        return wait_until(find, timeout, 0.2, f"{role} '{name}'")


def subtree(nodes, top):
    """The nodes below `top` (an element of `nodes`), in tree order."""
    start = next(i for i, node in enumerate(nodes) if node is top)
    below = []
    for node in nodes[start + 1:]:
        if node.depth <= top.depth:
            break
        below.append(node)
    return below
