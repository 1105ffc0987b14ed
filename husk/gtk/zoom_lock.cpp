/*
 * Resets a view's zoom level once it has changed, and claims pinch gestures before the view
 * handles them.
 */
#include "husk/gtk/zoom_lock.hpp"

namespace husk::gtk {
namespace {

void claim(GtkGesture* gesture, GdkEventSequence*, gpointer) {
  gtk_gesture_set_state(gesture, GTK_EVENT_SEQUENCE_CLAIMED);
}

}  // namespace

void hold_zoom_level(WebKitWebView* view) {
  // A view already at 1.0 is left alone, so a zoom-change handler that calls this settles after
  // one reset.
  if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
}

void claim_pinches(WebKitWebView* view) {
  GtkGesture* pinch = gtk_gesture_zoom_new();
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(pinch), GTK_PHASE_CAPTURE);
  g_signal_connect(pinch, "begin", G_CALLBACK(claim), nullptr);
  gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(pinch));  // takes it
}

}  // namespace husk::gtk
