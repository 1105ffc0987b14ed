#pragma once
#include <gtk/gtk.h>

namespace husk::gtk {

// The "win." actions of the default menu on one window: close, minimize,
// zoom, full screen, and the editing commands of the page it shows.
void add_window_actions(GtkApplicationWindow* window);

}  // namespace husk::gtk
