#include "husk/gtk/window_state.hpp"

#include <memory>

#include "husk/core/full_screen.hpp"
#include "husk/gtk/gobject_ref.hpp"

namespace husk::gtk {
namespace {

constexpr const char* kPageFullScreen = "husk-page-full-screen";

// The window's record, when it is watched.
PageFullScreen* page_full_screen(GtkWindow* window) {
  return static_cast<PageFullScreen*>(g_object_get_data(G_OBJECT(window), kPageFullScreen));
}

// Taken out once the window has settled in full screen: asked at once, out
// of the very change that brought it there, the window would leave full
// screen at the full screen's size.
gboolean leave_full_screen(gpointer weak) {
  auto window = adopt_payload<WeakRef<GtkWindow>>(weak)->lock();
  if (window) gtk_window_unfullscreen(window.get());
  return G_SOURCE_REMOVE;
}

void on_fullscreened(GObject* window, GParamSpec*, gpointer record) {
  auto* gtk_window = GTK_WINDOW(window);
  if (static_cast<PageFullScreen*>(record)->window_changed(gtk_window_is_fullscreen(gtk_window)))
    g_idle_add(leave_full_screen, give_payload(std::make_unique<WeakRef<GtkWindow>>(gtk_window)));
}

}  // namespace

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
  if (auto* record = page_full_screen(window)) record->user_toggled();
  if (gtk_window_is_fullscreen(window))
    gtk_window_unfullscreen(window);
  else
    gtk_window_fullscreen(window);
}

void watch_page_full_screen(GtkWindow* window) {
  auto* record = set_owned_data(window, kPageFullScreen, std::make_unique<PageFullScreen>());
  g_signal_connect(window, "notify::fullscreened", G_CALLBACK(on_fullscreened), record);
}

void page_entered_full_screen(GtkWindow* window) {
  if (auto* record = page_full_screen(window)) record->page_entered();
}

void page_left_full_screen(GtkWindow* window) {
  if (auto* record = page_full_screen(window)) record->page_left();
}

}  // namespace husk::gtk
