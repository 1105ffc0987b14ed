#pragma once
#include <gtk/gtk.h>

#include "husk/core/manifest.hpp"
#include "husk/core/menu.hpp"
#include "husk/gtk/gobject_ref.hpp"

namespace husk::gtk {

// Opens the standard About dialog with the fields the metadata holds; the
// dialog `open` names, while it lives, is brought to the front instead.
// Without an icon in the metadata the logo is `fallback_logo` (the window
// icon), as the system would show the application's icon.
void show_about_dialog(const AboutMetadata& about, const Icon& fallback_logo, GtkWindow* parent,
                       WeakRef<GtkWindow>& open);

}  // namespace husk::gtk
