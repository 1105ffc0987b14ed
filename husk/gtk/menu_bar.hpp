#pragma once
// The default menu bar on GTK: the model of husk/core/menu.hpp as a GMenu
// shown in every application window, with application actions (About, Hide,
// Quit) and window actions (closing, window states, the page's editing
// commands). Every action is always enabled, as the menu never greys items.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "husk/core/manifest.hpp"

namespace husk::gtk {

// Built before any window exists; GTK shows it once the application starts.
void install_menu_bar(GtkApplication* gapp, const Manifest& manifest);
// The menu bar and the window actions on one application window, whose
// editing commands go to `page`.
void show_menu_bar(GtkWindow* window, WebKitWebView* page);

}  // namespace husk::gtk
