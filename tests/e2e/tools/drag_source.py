"""A window that offers one file for dragging, as a file manager would: the
end-to-end tests drag from it onto the program's window with xdotool.
Usage: drag_source.py PATH. The window is titled "drag source"."""
import sys

import gi

gi.require_version("Gtk", "4.0")
gi.require_version("Gdk", "4.0")
from gi.repository import Gdk, Gio, Gtk  # noqa: E402


def main(path):
    app = Gtk.Application(application_id=None, flags=Gio.ApplicationFlags.NON_UNIQUE)

    def prepare(_source, _x, _y):
        files = Gdk.FileList.new_from_list([Gio.File.new_for_path(path)])
        return Gdk.ContentProvider.new_for_value(files)

    def activate(application):
        window = Gtk.ApplicationWindow(application=application, title="drag source")
        window.set_default_size(200, 200)
        label = Gtk.Label(label="drag me")
        source = Gtk.DragSource(actions=Gdk.DragAction.COPY)
        source.connect("prepare", prepare)
        label.add_controller(source)
        window.set_child(label)
        window.present()

    app.connect("activate", activate)
    app.run([])


if __name__ == "__main__":
    main(sys.argv[1])
