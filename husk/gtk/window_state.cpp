#include "husk/gtk/window_state.hpp"

namespace husk::gtk {

void toggle_maximized(GtkWindow* window) {
  // The size of a window that may not be resized is the program's to keep,
  // as the window manager's maximize button, missing on such a window, says.
  if (!gtk_window_get_resizable(window)) return;
  if (gtk_window_is_maximized(window))
    gtk_window_unmaximize(window);
  else
    gtk_window_maximize(window);
}

void toggle_fullscreen(GtkWindow* window) {
  if (gtk_window_is_fullscreen(window))
    gtk_window_unfullscreen(window);
  else
    gtk_window_fullscreen(window);
}

}  // namespace husk::gtk
