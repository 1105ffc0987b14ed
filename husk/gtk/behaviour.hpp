#pragma once
// The pieces of a web view's behaviour towards its page, each in its own
// behaviour_*.cpp file. webview_behaviour.cpp wires them into every view.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>
#include <vector>

#include "husk/gtk/shared.hpp"

namespace husk::detail {

// behaviour_page_scripts.cpp: the print and drag-region scripts of every page.
void install_page_scripts(WebKitWebView* view);

// behaviour_dialogs.cpp: alert, confirm, prompt, beforeunload and print
// answer at once without showing anything.
void install_silent_dialogs(WebKitWebView* view);

// behaviour_navigation.cpp: every navigation allowed, no new windows, no
// downloads, and a refused response keeps the page it would have replaced.
void install_navigation_policy(WebKitWebView* view);
void install_download_refusal(WebKitNetworkSession* session);

// behaviour_file_chooser.cpp: file inputs open the system's chooser.
void install_file_chooser(GtkWindow* window, WebKitWebView* view);

// behaviour_permissions.cpp: camera and microphone ask the user, the rest is denied.
void install_permission_policy(WebviewShared& webview, WebKitWebView* view);

// behaviour_context_menu.cpp: the engine's menu without entries that cannot work here.
void install_context_menu_filter(WebKitWebView* view);

// behaviour_zoom.cpp: the page keeps its scale.
void install_zoom_lock(WebKitWebView* view);

// behaviour_mouse_buttons.cpp: the back and forward mouse buttons.
void install_mouse_navigation(WebKitWebView* view);

// behaviour_screen_origin.cpp: a widget's top-left corner in screen pixels.
struct ScreenPoint {
  double x = 0;
  double y = 0;
};
ScreenPoint view_origin_on_screen(GtkWidget* widget);

// behaviour_drag_drop.cpp: drags over the view are the shell's, not the page's.
void install_drag_drop(WebviewShared& webview, WebKitWebView* view);

// behaviour_drag_events.cpp: the window's drag-and-drop events, as the shell
// reports them. Positions are from the view's top-left corner.
enum class DragDropKind { Entered, Over, Dropped, Left };
struct DragDropEvent {
  DragDropKind kind;
  std::vector<std::string> paths;
  double x = 0;
  double y = 0;
};
void report_drag_drop(WebviewShared& webview, const DragDropEvent& event);

// behaviour_error_page.cpp: the shell's own page in place of one that could
// not be shown, at that page's address so that reloading tries it again.
enum class ErrorPage { None, Offline, Crashed };
struct PageFaults {
  ErrorPage shown = ErrorPage::None;    // the error page now on screen, if any
  ErrorPage loading = ErrorPage::None;  // the error page being loaded
  std::string failed_uri;               // the address the error page stands for
  gint64 last_crash_us = 0;             // monotonic time of the last engine crash
};
PageFaults& page_faults(WebKitWebView* view);
void show_error_page(WebKitWebView* view, ErrorPage kind, const std::string& uri);

// behaviour_crash_recovery.cpp: a crashed web engine process brings the page
// back, once; a second crash soon after shows an error page instead.
void install_crash_recovery(WebKitWebView* view);
void recover_from_engine_crash(WebKitWebView* view);

// behaviour_network_process.cpp: the same when the engine's network process ends.
void install_network_process_watch(AppShared& app, WebKitWebView* view);

// behaviour_offline.cpp: a page that cannot be loaded shows an error page,
// tried again when the network comes back.
void install_offline_page(WebKitWebView* view);

}  // namespace husk::detail
