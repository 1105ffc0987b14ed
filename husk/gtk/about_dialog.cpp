#include "husk/gtk/about_dialog.hpp"

#include "husk/gtk/icon_texture.hpp"

namespace husk::gtk {
namespace {

std::string version_text(const AboutMetadata& about) {
  std::string text = about.version.value_or("");
  if (about.short_version)
    text += text.empty() ? *about.short_version : " (" + *about.short_version + ")";
  return text;
}

void fill(GtkAboutDialog* dialog, const AboutMetadata& about, const Icon& fallback_logo) {
  if (about.name) gtk_about_dialog_set_program_name(dialog, about.name->c_str());
  if (about.version || about.short_version)
    gtk_about_dialog_set_version(dialog, version_text(about).c_str());
  if (about.copyright) gtk_about_dialog_set_copyright(dialog, about.copyright->c_str());
  // The credits text is free prose under the name, which is what comments are here.
  if (about.credits) gtk_about_dialog_set_comments(dialog, about.credits->c_str());
  if (auto logo = texture_from_icon(about.icon ? *about.icon : fallback_logo))
    gtk_about_dialog_set_logo(dialog, GDK_PAINTABLE(logo.get()));
}

// Close Window acts on the window that has the focus, the About dialog too.
void add_close_action(GtkWindow* window) {
  static const GActionEntry entries[] = {
      {"close",
       [](GSimpleAction*, GVariant*, gpointer w) { gtk_window_close(GTK_WINDOW(w)); },
       nullptr,
       nullptr,
       nullptr,
       {}},
  };
  g_autoptr(GSimpleActionGroup) group = g_simple_action_group_new();
  g_action_map_add_action_entries(G_ACTION_MAP(group), entries, G_N_ELEMENTS(entries), window);
  gtk_widget_insert_action_group(GTK_WIDGET(window), "win", G_ACTION_GROUP(group));
}

// A new dialog, owned by GTK's list of toplevels until it is destroyed.
GtkWindow* new_dialog(const AboutMetadata& about, const Icon& fallback_logo, GtkWindow* parent) {
  GtkWindow* window = GTK_WINDOW(gtk_about_dialog_new());
  fill(GTK_ABOUT_DIALOG(window), about, fallback_logo);
  // Part of the application, so that its keys (Quit above all) work while
  // the dialog has the focus; it goes with its parent, so that it never
  // keeps the process alive once the main window is closed.
  if (parent) {
    gtk_window_set_transient_for(window, parent);
    gtk_window_set_destroy_with_parent(window, TRUE);
    if (GtkApplication* app = gtk_window_get_application(parent))
      gtk_window_set_application(window, app);
  }
  add_close_action(window);
  return window;
}

}  // namespace

void show_about_dialog(const AboutMetadata& about, const Icon& fallback_logo, GtkWindow* parent,
                       WeakRef<GtkWindow>& open) {
  auto dialog = open.lock();
  if (!dialog) {
    dialog = Ref<GtkWindow>::share(new_dialog(about, fallback_logo, parent));
    open.set(dialog.get());
  }
  gtk_window_present(dialog.get());
}

}  // namespace husk::gtk
