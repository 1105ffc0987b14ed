#include "husk/gtk/window_actions.hpp"

#include <memory>

#include "husk/gtk/gobject_ref.hpp"
#include "husk/gtk/window_state.hpp"

namespace husk::gtk {
namespace {

// What the actions act on, owned by the window whose actions they are.
struct Targets {
  GtkWindow* window;
  // The window's one page, told by its host: the focus may be elsewhere
  // (the menu bar, say) when a menu item chosen with the mouse means it.
  // Weak: a closed window may outlive its view for a moment.
  WeakRef<WebKitWebView> page;

  Targets(GtkWindow* acted_on, WebKitWebView* its_page) : window(acted_on), page(its_page) {}
};

Targets& targets(gpointer data) { return *static_cast<Targets*>(data); }

void edit(gpointer data, const char* command) {
  if (auto page = targets(data).page.lock())
    webkit_web_view_execute_editing_command(page.get(), command);
}

void on_undo(GSimpleAction*, GVariant*, gpointer t) { edit(t, WEBKIT_EDITING_COMMAND_UNDO); }
void on_redo(GSimpleAction*, GVariant*, gpointer t) { edit(t, WEBKIT_EDITING_COMMAND_REDO); }
void on_cut(GSimpleAction*, GVariant*, gpointer t) { edit(t, WEBKIT_EDITING_COMMAND_CUT); }
void on_copy(GSimpleAction*, GVariant*, gpointer t) { edit(t, WEBKIT_EDITING_COMMAND_COPY); }
void on_paste(GSimpleAction*, GVariant*, gpointer t) { edit(t, WEBKIT_EDITING_COMMAND_PASTE); }
void on_select_all(GSimpleAction*, GVariant*, gpointer t) {
  edit(t, WEBKIT_EDITING_COMMAND_SELECT_ALL);
}

void on_close(GSimpleAction*, GVariant*, gpointer t) { gtk_window_close(targets(t).window); }
void on_minimize(GSimpleAction*, GVariant*, gpointer t) { gtk_window_minimize(targets(t).window); }
void on_zoom(GSimpleAction*, GVariant*, gpointer t) { toggle_maximized(targets(t).window); }
void on_toggle_fullscreen(GSimpleAction*, GVariant*, gpointer t) {
  toggle_fullscreen(targets(t).window);
}

}  // namespace

void add_window_actions(GtkApplicationWindow* window, WebKitWebView* page) {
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
  Targets* owned = set_owned_data(window, "husk-window-actions",
                                  std::make_unique<Targets>(GTK_WINDOW(window), page));
  g_action_map_add_action_entries(G_ACTION_MAP(window), entries, G_N_ELEMENTS(entries), owned);
}

}  // namespace husk::gtk
