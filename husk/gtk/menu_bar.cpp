#include "husk/gtk/hooks.hpp"

namespace husk::detail {

// Placeholders until the default menu lands.
void install_menu_bar(AppShared&) {}
void show_menu_bar(AppShared&, GtkWindow*) {}

}  // namespace husk::detail
