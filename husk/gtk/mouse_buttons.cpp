/*
 * Passes presses and releases of GDK buttons 8 and 9 to an embedded page script, with the fields
 * of a DOM mouse event as its arguments. One click gesture on the view watches in the capture
 * phase, so it sees a button before the view's own handling does. Both handlers update held_
 * before they build the button mask, so a press reports its own button as down and a release
 * reports it as up. The gesture's handlers carry a bare pointer to the MouseButtons object, so
 * detach() has to run before that object goes.
 */
#include "husk/gtk/mouse_buttons.hpp"

#include <string_view>

#include "husk/embedded.hpp"
#include "husk/gtk/screen_origin.hpp"

namespace husk::gtk {
namespace {

constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;

// Page-side numbering of the two buttons (the fourth and fifth of a mouse)
// and their bits in MouseEvent.buttons.
int page_button(guint button) { return button == kBackButton ? 3 : 4; }
// The bit is 1 shifted by page_button: 3 gives 8 and 4 gives 16. Both helpers take any button but
// 8 for the forward one, so the handlers check is_navigation_button first.
int page_bit(guint button) { return button == kBackButton ? 8 : 16; }

// GDK's modifier state has masks for buttons 1 to 5 only, so back and forward must come from held.
// With back held and the primary button down, 8 | 1 gives 9.
int pressed_buttons(GdkModifierType state, int held) {
  int bits = held;
  if (state & GDK_BUTTON1_MASK) bits |= 1;
  if (state & GDK_BUTTON3_MASK) bits |= 2;  // GDK's 3 is the secondary button
  if (state & GDK_BUTTON2_MASK) bits |= 4;
  return bits;
}

void dispatch(GtkGestureClick* gesture, const char* type, int n_press, double x, double y,
              int buttons) {
  auto* controller = GTK_EVENT_CONTROLLER(gesture);
  auto* view = WEBKIT_WEB_VIEW(gtk_event_controller_get_widget(controller));
  const guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
  const GdkModifierType mods = gtk_event_controller_get_current_event_state(controller);
  const ScreenPoint origin = view_origin_on_screen(GTK_WIDGET(view));

  // Booleans cannot cross into the page as call arguments; they go as 0 or 1.
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "type", "s", type);
  g_variant_dict_insert(&args, "button", "i", page_button(button));
  g_variant_dict_insert(&args, "buttons", "i", buttons);
  g_variant_dict_insert(&args, "detail", "i", n_press);
  g_variant_dict_insert(&args, "x", "d", x);
  g_variant_dict_insert(&args, "y", "d", y);
  // The gesture's x and y count from the view's corner: an origin.x of 100 and an x of 20 give
  // 120.
  g_variant_dict_insert(&args, "screenX", "d", origin.x + x);
  g_variant_dict_insert(&args, "screenY", "d", origin.y + y);
  g_variant_dict_insert(&args, "ctrlKey", "i", (mods & GDK_CONTROL_MASK) != 0 ? 1 : 0);
  // Linux has no Command key; the Super ("Windows") key plays its part.
  g_variant_dict_insert(&args, "metaKey", "i",
                        (mods & (GDK_SUPER_MASK | GDK_META_MASK)) != 0 ? 1 : 0);
  g_variant_dict_insert(&args, "shiftKey", "i", (mods & GDK_SHIFT_MASK) != 0 ? 1 : 0);
  g_variant_dict_insert(&args, "altKey", "i", (mods & GDK_ALT_MASK) != 0 ? 1 : 0);
  // No callback is passed, so the script's result or error is dropped. The call takes over the
  // floating dictionary that g_variant_dict_end returns.
  webkit_web_view_call_async_javascript_function(
      view, js::mouse_navigation.data(), static_cast<gssize>(js::mouse_navigation.size()),
      g_variant_dict_end(&args), nullptr, nullptr, nullptr, nullptr, nullptr);
}

bool is_navigation_button(GtkGesture* gesture) {
  const guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
  return button == kBackButton || button == kForwardButton;
}

}  // namespace

void MouseButtons::on_pressed(GtkGestureClick* gesture, int n_press, double x, double y,
                              gpointer self) {
  if (!is_navigation_button(GTK_GESTURE(gesture))) {
    // Not ours: the view handles this press as it always does.
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_DENIED);
    return;
  }
  // Claimed: the view itself never acts on these buttons.
  gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
  auto* buttons = static_cast<MouseButtons*>(self);
  const guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
  buttons->held_ |= page_bit(button);
  const auto mods = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(gesture));
  dispatch(gesture, "mousedown", n_press, x, y, pressed_buttons(mods, buttons->held_));
}

void MouseButtons::on_released(GtkGestureClick* gesture, int n_press, double x, double y,
                               gpointer self) {
  if (!is_navigation_button(GTK_GESTURE(gesture))) return;
  auto* buttons = static_cast<MouseButtons*>(self);
  const guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
  // Clears this button's bit alone: with both down, 24 & ~8 leaves 16.
  buttons->held_ &= ~page_bit(button);
  const auto mods = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(gesture));
  dispatch(gesture, "mouseup", n_press, x, y, pressed_buttons(mods, buttons->held_));
}

void MouseButtons::attach(WebKitWebView* view) {
  GtkGesture* click = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);  // every button; we pick
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(click), GTK_PHASE_CAPTURE);
  g_signal_connect(click, "pressed", G_CALLBACK(on_pressed), this);
  g_signal_connect(click, "released", G_CALLBACK(on_released), this);
  // Set before the view takes ownership of the gesture; this object keeps just a weak reference.
  click_.set(GTK_EVENT_CONTROLLER(click));
  gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(click));  // takes it
}

void MouseButtons::detach() {
  auto click = click_.lock();
  if (!click) return;
  click_.set(nullptr);
  // Must come before this object is destroyed, or a later click would call a handler with a
  // dangling pointer.
  g_signal_handlers_disconnect_by_data(click.get(), this);
  if (GtkWidget* view = gtk_event_controller_get_widget(click.get()))
    gtk_widget_remove_controller(view, click.get());
}

}  // namespace husk::gtk
