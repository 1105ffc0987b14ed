// Showing an item in the file manager: the desktop's FileManager1 service
// selects it; where no file manager offers that, the folder holding it is
// opened with its default application instead.
#include <memory>

#include "husk/gtk/opener_linux.hpp"

namespace husk::gtk {
namespace {

void open_parent(const std::string& path) {
  g_autofree char* parent = g_path_get_dirname(path.c_str());
  (void)SystemOpener().open_path(parent, std::nullopt);  // a failure is dropped
}

void on_shown(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::string> path(static_cast<std::string*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (!reply) open_parent(*path);
}

}  // namespace

Status SystemOpener::reveal_item(const std::string& path) const {
  if (!g_path_is_absolute(path.c_str()) || !g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
    return Failure{"path does not exist: " + path};
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) {
    open_parent(path);
    return {};
  }
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  g_autofree char* uri = g_file_get_uri(file);
  const char* uris[] = {uri, nullptr};
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems",
                         g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, on_shown, new std::string(path));
  return {};
}

}  // namespace husk::gtk
