#pragma once
// Where a widget's top-left corner is on the screen. GTK 4 keeps window
// positions to the windowing system; X11 still tells them, Wayland does not
// (there the origin is reported as 0, 0, as pages see elsewhere too).
// In GTK's logical pixels, the page's CSS pixels while its zoom stays at 1.
#include <gtk/gtk.h>

namespace husk::gtk {

struct ScreenPoint {
  double x = 0;
  double y = 0;
};

ScreenPoint view_origin_on_screen(GtkWidget* widget);

}  // namespace husk::gtk
