#pragma once
// Changes of a window's state that more than one way leads to: the menu's
// window actions and the page's window commands share them, so that a rule
// such as "a window that may not be resized is not maximized" holds for both.
#include <gtk/gtk.h>

namespace husk::gtk {

// Maximizes the window, or gives back its size when it is maximized. A
// window that may not be resized is left as it is.
void toggle_maximized(GtkWindow* window);

void toggle_fullscreen(GtkWindow* window);

}  // namespace husk::gtk
