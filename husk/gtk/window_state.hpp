#pragma once
// Changes of a window's state that more than one way leads to: the menu's
// window actions and the page's window commands share them, so that a rule
// such as "a window that may not be resized is not maximized" holds for both.
#include <gtk/gtk.h>

namespace husk::gtk {

// Maximizes the window, or gives back its size when it is maximized. A
// window that may not be resized is left as it is.
void toggle_maximized(GtkWindow* window);

// The user's full screen: from then on the window's state is theirs, not a
// page's (below).
void toggle_fullscreen(GtkWindow* window);

// The page's full screen, which the engine carries out on the window: once
// watched, a window that arrives in full screen after the page has already
// left it is taken back out (see full_screen.hpp). The host tells each step
// of the page's.
void watch_page_full_screen(GtkWindow* window);
void page_entered_full_screen(GtkWindow* window);
void page_left_full_screen(GtkWindow* window);

}  // namespace husk::gtk
