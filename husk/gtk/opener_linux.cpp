// The system opener on Linux. The default application for an address is the
// one GIO finds for its scheme (the user's mimeapps.list and desktop
// entries), the same lookup `gio open` makes; inside a sandbox the desktop
// portal decides. xdg-open is not used: outside a desktop session it ignores
// mimeapps.list for some schemes and gives up.
//
// The application is started detached: GLib's spawn, left to reap for
// itself, goes through an intermediate process that exits at once; the
// program gets a session of its own with no controlling terminal and its
// standard streams on /dev/null. Nothing goes through a shell, and the text
// reaches the program as one argument, unchanged.
#include "husk/gtk/opener_linux.hpp"

#include "husk/gtk/debug_log.hpp"
#include "husk/gtk/gobject_ref.hpp"
#include "husk/gtk/own_environment.hpp"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <unistd.h>

#include <memory>

namespace husk::gtk {
namespace {

void new_session(gpointer) { setsid(); }

bool sandboxed() {
  return g_file_test("/.flatpak-info", G_FILE_TEST_EXISTS) || g_getenv("SNAP") != nullptr;
}

// Startup notification and the display for the started program.
GAppLaunchContext* launch_context() {
  GdkDisplay* display = gdk_display_get_default();
  GAppLaunchContext* context =
      display ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display))
              : g_app_launch_context_new();
  keep_own_variables_out(context);
  return context;
}

// An address stays as it is; a path becomes a file: address.
std::string uri_of(const std::string& text) {
  g_autofree char* scheme = g_uri_parse_scheme(text.c_str());
  if (scheme) return text;
  g_autoptr(GFile) file = g_file_new_for_commandline_arg(text.c_str());
  g_autofree char* uri = g_file_get_uri(file);
  return uri;
}

// The default handler of the address's scheme; for local files, the
// handler of the file's type.
Result<Ref<GAppInfo>> default_handler(const std::string& uri) {
  g_autofree char* scheme = g_uri_parse_scheme(uri.c_str());
  if (scheme)
    if (GAppInfo* app = g_app_info_get_default_for_uri_scheme(scheme))
      return Ref<GAppInfo>::adopt(app);
  if (!scheme || g_ascii_strcasecmp(scheme, "file") != 0)
    return Failure{"no application is registered for " + uri};
  g_autoptr(GFile) file = g_file_new_for_uri(uri.c_str());
  g_autoptr(GError) failure = nullptr;
  auto app = Ref<GAppInfo>::adopt(g_file_query_default_handler(file, nullptr, &failure));
  if (!app) return Failure{error_text(failure)};
  return app;
}

Status launch(GAppInfo* app, const std::string& uri) {
  GList uris = {const_cast<char*>(uri.c_str()), nullptr, nullptr};
  g_autoptr(GAppLaunchContext) context = launch_context();
  g_autoptr(GError) error = nullptr;
  gboolean ok;
  if (G_IS_DESKTOP_APP_INFO(app)) {
    const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    ok = g_desktop_app_info_launch_uris_as_manager_with_fds(
        G_DESKTOP_APP_INFO(app), &uris, context, G_SPAWN_SEARCH_PATH, new_session, nullptr, nullptr,
        nullptr, null_fd, null_fd, null_fd, &error);
    if (null_fd >= 0) close(null_fd);
  } else {
    ok = g_app_info_launch_uris(app, &uris, context, &error);
  }
  if (!ok) return Failure{error_text(error)};
  return {};
}

// The portal's answer comes after the caller has been told the address went
// out: a refusal or a failure can only be logged.
void on_portal_answer(GObject*, GAsyncResult* result, gpointer data) {
  auto uri = adopt_payload<std::string>(data);
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(result, &error))
    g_debug("the desktop portal did not open %s: %s", uri->c_str(), error_text(error).c_str());
}

Status open_with_default(const std::string& text) {
  const std::string uri = uri_of(text);
  if (sandboxed()) {
    g_autoptr(GAppLaunchContext) context = launch_context();
    g_app_info_launch_default_for_uri_async(uri.c_str(), context, nullptr, on_portal_answer,
                                            give_payload(std::make_unique<std::string>(uri)));
    return {};
  }
  auto app = default_handler(uri);
  if (!app) return Failure{app.error()};
  return launch(app->get(), uri);
}

}  // namespace

Status spawn_detached(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  g_auto(GStrv) environment = environment_without_own_variables();
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  g_autoptr(GError) error = nullptr;
  const gboolean ok = g_spawn_async_with_pipes_and_fds(
      nullptr, args.data(), environment, G_SPAWN_SEARCH_PATH, new_session, nullptr, null_fd,
      null_fd, null_fd, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, &error);
  if (null_fd >= 0) close(null_fd);
  if (!ok) return Failure{error_text(error)};
  return {};
}

Status SystemOpener::open_path(const std::string& path,
                               const std::optional<std::string>& with) const {
  if (with) return spawn_detached({*with, path});
  return open_with_default(path);
}

}  // namespace husk::gtk
