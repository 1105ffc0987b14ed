#pragma once
#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace husk::gtk {

// The "win." actions of the default menu on one window: close, minimize,
// zoom, full screen, and the editing commands, which go to `page`, the web
// view the window holds.
void add_window_actions(GtkApplicationWindow* window, WebKitWebView* page);

}  // namespace husk::gtk
