#pragma once
// The back and forward buttons of a mouse (GDK buttons 8 and 9) step through
// the page's history, after the page has seen them as mouse events it may
// cancel. Every other button keeps the view's own handling.
#include <webkit/webkit.h>

#include "husk/gtk/gobject_ref.hpp"

namespace husk::gtk {

class MouseButtons {
 public:
  MouseButtons() = default;
  ~MouseButtons() { detach(); }
  MouseButtons(const MouseButtons&) = delete;
  MouseButtons& operator=(const MouseButtons&) = delete;

  // Watches the view's button presses; the view keeps this object's address
  // until detach().
  void attach(WebKitWebView* view);
  // Takes the watch off the view, which handles every button itself again.
  // Main thread; nothing to do once done, or when the view has gone.
  void detach();

 private:
  static void on_pressed(GtkGestureClick* gesture, int n_press, double x, double y, gpointer self);
  static void on_released(GtkGestureClick* gesture, int n_press, double x, double y, gpointer self);

  WeakRef<GtkEventController> click_;
  int held_ = 0;  // page bits of the back and forward buttons now down
};

}  // namespace husk::gtk
