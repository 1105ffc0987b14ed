#include "husk/gtk/rendering.hpp"

#include <string>

#include "husk/gtk/own_environment.hpp"

namespace husk::gtk {

RenderingPath rendering_path() {
  static const RenderingPath path = this_machine_rendering_path();
  return path;
}

void choose_toolkit_renderer() {
  if (rendering_path() != RenderingPath::Lean) return;
  // GTK 4 chooses the renderer of its windows from GSK_RENDERER only, and
  // otherwise prefers GL even when GL is Mesa's software rasteriser. Its cairo
  // renderer draws the same widgets in software without GL, and then neither
  // GTK nor the engine needs GL at all (husk/core/rendering_path.hpp says
  // what is set).
  for (const auto& [name, value] : lean_path_environment(gtk_get_minor_version()))
    set_own_variable(std::string(name).c_str(), std::string(value).c_str());
}

void choose_scroll_bars() {
  if (rendering_path() != RenderingPath::Lean) return;
  // Overlay scroll bars fade out over three seconds after the page becomes
  // scrollable or is scrolled; on this path every frame of that fade is a
  // new picture of the whole view, painted and composed on the CPU, which
  // costs most of what a page's first seconds cost. Classic scroll bars are
  // drawn once and stay, as desktops have them when they turn animation off
  // for software rendering; a scrollable page's layout is then narrower by
  // the bar's width. With a GPU the desktop's own setting stands. The engine
  // takes the setting from the toolkit's, for every web view.
  g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
}

void apply_rendering_path(WebKitSettings* settings) {
  // Accelerated: the engine's own default policy, which composites with
  // the GPU. Lean: the web process paints with the CPU into shared memory
  // and loads no GL of its own.
  if (rendering_path() == RenderingPath::Lean)
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace husk::gtk
