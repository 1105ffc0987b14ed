// The drawing path of the whole process, chosen once at start-up from what
// the machine offers (see husk/core/rendering_path.hpp).
#pragma once

#include <webkit/webkit.h>

#include "husk/core/rendering_path.hpp"

namespace husk::gtk {

// Probes the machine on the first call; the same answer afterwards. Must
// first be called before GTK creates its first window: the toolkit picks
// its renderer once, for the first surface.
RenderingPath rendering_path();

// Steers the toolkit to the chosen path; call before gtk_init.
void choose_toolkit_renderer();

// Chooses the scroll bars the chosen path draws best; call after gtk_init,
// before the first web view.
void choose_scroll_bars();

// Steers a web view's engine to the chosen path.
void apply_rendering_path(WebKitSettings* settings);

}  // namespace husk::gtk
