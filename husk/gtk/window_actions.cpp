#include "husk/gtk/window_actions.hpp"

#include <webkit/webkit.h>

namespace husk::gtk {
namespace {

WebKitWebView* first_web_view_in(GtkWidget* widget) {
  if (!widget) return nullptr;
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child))
    if (WebKitWebView* view = first_web_view_in(child)) return view;
  return nullptr;
}

// The editing commands go to the page that has the focus; when the focus is
// elsewhere in the window (the menu bar, say) they go to the window's page,
// which is what a menu item chosen with the mouse means.
WebKitWebView* target_view(GtkWindow* window) {
  for (GtkWidget* w = gtk_root_get_focus(GTK_ROOT(window)); w; w = gtk_widget_get_parent(w))
    if (WEBKIT_IS_WEB_VIEW(w)) return WEBKIT_WEB_VIEW(w);
  return first_web_view_in(gtk_window_get_child(window));
}

void edit(gpointer window, const char* command) {
  if (WebKitWebView* view = target_view(GTK_WINDOW(window)))
    webkit_web_view_execute_editing_command(view, command);
}

void on_undo(GSimpleAction*, GVariant*, gpointer w) { edit(w, WEBKIT_EDITING_COMMAND_UNDO); }
void on_redo(GSimpleAction*, GVariant*, gpointer w) { edit(w, WEBKIT_EDITING_COMMAND_REDO); }
void on_cut(GSimpleAction*, GVariant*, gpointer w) { edit(w, WEBKIT_EDITING_COMMAND_CUT); }
void on_copy(GSimpleAction*, GVariant*, gpointer w) { edit(w, WEBKIT_EDITING_COMMAND_COPY); }
void on_paste(GSimpleAction*, GVariant*, gpointer w) { edit(w, WEBKIT_EDITING_COMMAND_PASTE); }
void on_select_all(GSimpleAction*, GVariant*, gpointer w) {
  edit(w, WEBKIT_EDITING_COMMAND_SELECT_ALL);
}

void on_close(GSimpleAction*, GVariant*, gpointer w) { gtk_window_close(GTK_WINDOW(w)); }
void on_minimize(GSimpleAction*, GVariant*, gpointer w) { gtk_window_minimize(GTK_WINDOW(w)); }

void on_zoom(GSimpleAction*, GVariant*, gpointer w) {
  GtkWindow* window = GTK_WINDOW(w);
  if (gtk_window_is_maximized(window))
    gtk_window_unmaximize(window);
  else
    gtk_window_maximize(window);
}

void on_toggle_fullscreen(GSimpleAction*, GVariant*, gpointer w) {
  GtkWindow* window = GTK_WINDOW(w);
  if (gtk_window_is_fullscreen(window))
    gtk_window_unfullscreen(window);
  else
    gtk_window_fullscreen(window);
}

}  // namespace

void add_window_actions(GtkApplicationWindow* window) {
  static const GActionEntry entries[] = {
      {"close", on_close, nullptr, nullptr, nullptr, {}},
      {"minimize", on_minimize, nullptr, nullptr, nullptr, {}},
      {"zoom", on_zoom, nullptr, nullptr, nullptr, {}},
      {"toggle-fullscreen", on_toggle_fullscreen, nullptr, nullptr, nullptr, {}},
      {"undo", on_undo, nullptr, nullptr, nullptr, {}},
      {"redo", on_redo, nullptr, nullptr, nullptr, {}},
      {"cut", on_cut, nullptr, nullptr, nullptr, {}},
      {"copy", on_copy, nullptr, nullptr, nullptr, {}},
      {"paste", on_paste, nullptr, nullptr, nullptr, {}},
      {"select-all", on_select_all, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(window), entries, G_N_ELEMENTS(entries), window);
}

}  // namespace husk::gtk
