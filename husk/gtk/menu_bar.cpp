#include "husk/gtk/menu_bar.hpp"

#include <memory>
#include <string>

#include "husk/core/menu.hpp"
#include "husk/gtk/about_dialog.hpp"
#include "husk/gtk/gobject_ref.hpp"
#include "husk/gtk/menu_layout.hpp"
#include "husk/gtk/window_actions.hpp"

namespace husk::gtk {
namespace {

// What the application actions need; owned by the GtkApplication, which
// they act on.
struct MenuContext {
  GtkApplication* gapp;
  AboutMetadata about;
  Icon window_icon;               // the About dialog's logo when `about` has none
  Ref<GMenu> menubar;             // handed to the application at start-up
  WeakRef<GtkWindow> open_about;  // one About dialog at a time

  MenuContext(GtkApplication* app, AboutMetadata metadata, Icon icon, GMenu* bar)
      : gapp(app),
        about(std::move(metadata)),
        window_icon(std::move(icon)),
        menubar(Ref<GMenu>::adopt(bar)) {}
};

MenuContext& context_of(gpointer data) { return *static_cast<MenuContext*>(data); }

// The labels say "Quit <name>" with the name the system reports for us;
// without this it would be the executable's name.
void name_application(const Manifest& manifest) {
  const char* current = g_get_application_name();
  if (!current || g_strcmp0(current, g_get_prgname()) == 0)
    g_set_application_name(product_name(manifest).c_str());
}

GMenu* build_submenu(const MenuLayout::Submenu& submenu) {
  GMenu* menu = g_menu_new();
  for (const auto& section_items : submenu.sections) {
    g_autoptr(GMenu) section = g_menu_new();
    for (const auto& item : section_items)
      g_menu_append(section, item.label.c_str(), item.action.c_str());
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
  }
  return menu;
}

GMenu* build_menu_bar(const MenuLayout& layout) {
  GMenu* menubar = g_menu_new();
  for (const auto& submenu : layout.menus) {
    g_autoptr(GMenu) menu = build_submenu(submenu);
    g_menu_append_submenu(menubar, submenu.title.c_str(), G_MENU_MODEL(menu));
  }
  return menubar;
}

void set_menu_bar(GtkApplication* gapp, gpointer data) {
  gtk_application_set_menubar(gapp, G_MENU_MODEL(context_of(data).menubar.get()));
}

void on_about(GSimpleAction*, GVariant*, gpointer data) {
  MenuContext& context = context_of(data);
  show_about_dialog(context.about, context.window_icon,
                    gtk_application_get_active_window(context.gapp), context.open_about);
}

// Linux has no hiding of a whole application; minimizing its windows is
// the nearest thing the user can undo from the task bar.
void on_hide(GSimpleAction*, GVariant*, gpointer data) {
  for (GList* w = gtk_application_get_windows(context_of(data).gapp); w; w = w->next)
    gtk_window_minimize(GTK_WINDOW(w->data));
}

// Quits at once, without asking; App::run turns this into exit status 0.
void on_quit(GSimpleAction*, GVariant*, gpointer data) {
  g_application_quit(G_APPLICATION(context_of(data).gapp));
}

void add_application_actions(MenuContext* context) {
  static const GActionEntry entries[] = {
      {"about", on_about, nullptr, nullptr, nullptr, {}},
      {"hide", on_hide, nullptr, nullptr, nullptr, {}},
      {"quit", on_quit, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(context->gapp), entries, G_N_ELEMENTS(entries),
                                  context);
}

}  // namespace

void install_menu_bar(GtkApplication* gapp, const Manifest& manifest) {
  name_application(manifest);
  const char* app_name = g_get_application_name();
  MenuBar model = default_menu_bar(manifest, app_name ? app_name : "");
  const MenuLayout layout = lay_out_menu_bar(model);

  MenuContext* context = set_owned_data(
      gapp, "husk-menu-context",
      std::make_unique<MenuContext>(gapp, std::move(model.about), manifest.default_window_icon,
                                    build_menu_bar(layout)));
  add_application_actions(context);

  // GTK takes a menu bar only from a registered application: hand it over
  // at start-up, which comes before the ready step creates any window.
  g_signal_connect(gapp, "startup", G_CALLBACK(set_menu_bar), context);
  for (const auto& [action, accels] : layout.accels) {
    std::vector<const char*> list;
    for (const auto& accel : accels) list.push_back(accel.c_str());
    list.push_back(nullptr);
    gtk_application_set_accels_for_action(gapp, action.c_str(), list.data());
  }
}

void show_menu_bar(GtkWindow* window, WebKitWebView* page) {
  if (!GTK_IS_APPLICATION_WINDOW(window)) return;
  auto* app_window = GTK_APPLICATION_WINDOW(window);
  add_window_actions(app_window, page);
  gtk_application_window_set_show_menubar(app_window, TRUE);
}

}  // namespace husk::gtk
