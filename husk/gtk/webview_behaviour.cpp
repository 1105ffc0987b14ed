// How a web view answers what its page asks of the host: dialogs, windows,
// downloads, files, permissions, menus, zoom, mouse buttons and drops.
#include "husk/gtk/behaviour.hpp"
#include "husk/gtk/hooks.hpp"

namespace husk::detail {

void install_webview_behaviour(AppShared& app, WebviewShared& webview, GtkWindow* window,
                               WebKitWebView* view) {
  install_page_scripts(view);
  install_silent_dialogs(view);
  install_navigation_policy(view);
  install_download_refusal(app.network_session);
  install_file_chooser(window, view);
  install_permission_policy(webview, view);
  install_context_menu_filter(view);
  install_zoom_lock(view);
  install_mouse_navigation(view);
  install_crash_recovery(view);
  install_network_process_watch(app, view);
  install_offline_page(view);
  for (const auto& config : app.manifest.config.app.windows)
    if (config.label == webview.window_label && config.drag_drop_enabled)
      install_drag_drop(webview, view);
}

}  // namespace husk::detail
