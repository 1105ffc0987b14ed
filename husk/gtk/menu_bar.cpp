#include "husk/gtk/menu_bar.hpp"

#include <string>

#include "husk/core/menu.hpp"
#include "husk/gtk/about_dialog.hpp"
#include "husk/gtk/app_host.hpp"
#include "husk/gtk/menu_linux.hpp"
#include "husk/gtk/window_actions.hpp"

namespace husk::gtk {
namespace {

// What the application actions need; lives as long as the GtkApplication.
struct MenuContext {
  AppHost* app;
  AboutMetadata about;
};

// The labels say "Quit <name>" with the name the system reports for us;
// without this it would be the executable's name.
void name_application(const Manifest& manifest) {
  const char* current = g_get_application_name();
  if (!current || g_strcmp0(current, g_get_prgname()) == 0)
    g_set_application_name(product_name(manifest).c_str());
}

GMenu* build_submenu(const LinuxSubmenu& submenu) {
  GMenu* menu = g_menu_new();
  for (const auto& section_items : submenu.sections) {
    g_autoptr(GMenu) section = g_menu_new();
    for (const auto& item : section_items)
      g_menu_append(section, item.label.c_str(), item.action.c_str());
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
  }
  return menu;
}

GMenu* build_menu_bar(const LinuxMenuBar& bar) {
  GMenu* menubar = g_menu_new();
  for (const auto& submenu : bar.menus) {
    g_autoptr(GMenu) menu = build_submenu(submenu);
    g_menu_append_submenu(menubar, submenu.title.c_str(), G_MENU_MODEL(menu));
  }
  return menubar;
}

void set_menu_bar(GtkApplication* gapp, gpointer menubar) {
  gtk_application_set_menubar(gapp, G_MENU_MODEL(menubar));
}

void on_about(GSimpleAction*, GVariant*, gpointer data) {
  auto* context = static_cast<MenuContext*>(data);
  show_about_dialog(context->about, context->app->manifest.default_window_icon,
                    gtk_application_get_active_window(context->app->gapp));
}

// Linux has no hiding of a whole application; minimizing its windows is
// the nearest thing the user can undo from the task bar.
void on_hide(GSimpleAction*, GVariant*, gpointer data) {
  auto* context = static_cast<MenuContext*>(data);
  for (GList* w = gtk_application_get_windows(context->app->gapp); w; w = w->next)
    gtk_window_minimize(GTK_WINDOW(w->data));
}

// Quits at once, without asking; App::run turns this into exit status 0.
void on_quit(GSimpleAction*, GVariant*, gpointer data) {
  g_application_quit(G_APPLICATION(static_cast<MenuContext*>(data)->app->gapp));
}

void add_application_actions(MenuContext* context) {
  static const GActionEntry entries[] = {
      {"about", on_about, nullptr, nullptr, nullptr, {}},
      {"hide", on_hide, nullptr, nullptr, nullptr, {}},
      {"quit", on_quit, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(context->app->gapp), entries, G_N_ELEMENTS(entries),
                                  context);
}

}  // namespace

void install_menu_bar(AppHost& app) {
  name_application(app.manifest);
  const char* app_name = g_get_application_name();
  MenuBar model = default_menu_bar(app.manifest, app_name ? app_name : "");
  LinuxMenuBar bar = linux_menu_bar(model);

  auto* context = new MenuContext{&app, std::move(model.about)};
  g_object_set_data_full(G_OBJECT(app.gapp), "husk-menu-context", context,
                         [](gpointer p) { delete static_cast<MenuContext*>(p); });
  add_application_actions(context);

  // GTK takes a menu bar only from a registered application: hand it over
  // at start-up, which comes before the ready step creates any window.
  GMenu* menubar = build_menu_bar(bar);
  g_signal_connect_data(
      app.gapp, "startup", G_CALLBACK(set_menu_bar), menubar,
      [](gpointer m, GClosure*) { g_object_unref(m); }, G_CONNECT_DEFAULT);
  for (const auto& [action, accels] : bar.accels) {
    std::vector<const char*> list;
    for (const auto& accel : accels) list.push_back(accel.c_str());
    list.push_back(nullptr);
    gtk_application_set_accels_for_action(app.gapp, action.c_str(), list.data());
  }
}

void show_menu_bar(GtkWindow* window) {
  if (!GTK_IS_APPLICATION_WINDOW(window)) return;
  auto* app_window = GTK_APPLICATION_WINDOW(window);
  add_window_actions(app_window);
  gtk_application_window_set_show_menubar(app_window, TRUE);
}

}  // namespace husk::gtk
