// Showing an item in the file manager: the desktop's FileManager1 service
// selects it; where no file manager offers that, the folder holding it is
// opened with its default application instead.
#include <memory>

#include "husk/gtk/debug_log.hpp"
#include "husk/gtk/gobject_ref.hpp"
#include "husk/gtk/opener_linux.hpp"

namespace husk::gtk {
namespace {

// Nobody waits for the answer: a failure is dropped, seen only in the debug log.
void open_parent(const std::string& path) {
  g_autofree char* parent = g_path_get_dirname(path.c_str());
  if (auto opened = SystemOpener().open_path(parent, std::nullopt); !opened)
    g_debug("the folder of %s could not be opened: %s", path.c_str(), opened.error().c_str());
}

void on_shown(GObject* bus, GAsyncResult* result, gpointer data) {
  auto path = adopt_payload<std::string>(data);
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (reply) return;
  g_debug("no file manager showed %s (%s): opening its folder", path->c_str(),
          error_text(error).c_str());
  open_parent(*path);
}

}  // namespace

Status SystemOpener::reveal_item(const std::string& path) const {
  if (!g_path_is_absolute(path.c_str()) || !g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
    return Failure{"path does not exist: " + path};
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_debug("no session bus to show %s (%s): opening its folder", path.c_str(),
            error_text(error).c_str());
    open_parent(path);
    return {};
  }
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  g_autofree char* uri = g_file_get_uri(file);
  const char* uris[] = {uri, nullptr};
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems",
                         g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, on_shown, give_payload(std::make_unique<std::string>(path)));
  return {};
}

}  // namespace husk::gtk
