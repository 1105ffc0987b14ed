// The page keeps its scale: zoom keys are off for this program, and a page
// that grows by accident (a stray Ctrl+wheel, a pinch on the touchpad) with
// no menu item to undo it would leave the user stuck.
#include "husk/gtk/behaviour.hpp"

namespace husk::detail {
namespace {

// Whatever changes the zoom level (the engine's own handling, a future
// built-in), the view goes straight back to its natural size.
void hold_zoom_level(WebKitWebView* view, GParamSpec*, gpointer) {
  if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
}

// A pinch (touchpad or touch screen) is claimed before the view's own zoom
// gesture can see it, so the view never scales its page.
void claim_pinch(GtkGesture* gesture, GdkEventSequence*, gpointer) {
  gtk_gesture_set_state(gesture, GTK_EVENT_SEQUENCE_CLAIMED);
}

// Ctrl+wheel is still the page's wheel event (with ctrlKey set, as in any
// browser); only the view's zoom reaction to it is undone by the level hold.

}  // namespace

void install_zoom_lock(WebKitWebView* view) {
  g_signal_connect(view, "notify::zoom-level", G_CALLBACK(hold_zoom_level), nullptr);
  GtkGesture* pinch = gtk_gesture_zoom_new();
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(pinch), GTK_PHASE_CAPTURE);
  g_signal_connect(pinch, "begin", G_CALLBACK(claim_pinch), nullptr);
  gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(pinch));
}

}  // namespace husk::detail
