#pragma once
// The compiled-in RGBA icon as a texture, for the window and the About dialog.
#include <gtk/gtk.h>

#include "husk/core/manifest.hpp"
#include "husk/gtk/gobject_ref.hpp"

namespace husk::gtk {

// Nothing when the icon has no pixels or fewer than its size needs.
Ref<GdkTexture> texture_from_icon(const Icon& icon);

}  // namespace husk::gtk
