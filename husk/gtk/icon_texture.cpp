/*
 * Wraps an icon's RGBA pixels, four bytes each, as a GDK texture.
 */
#include "husk/gtk/icon_texture.hpp"

namespace husk::gtk {

Ref<GdkTexture> texture_from_icon(const Icon& icon) {
  if (icon.rgba.empty() || icon.rgba.size() < std::size_t{icon.width} * icon.height * 4) return {};
  // Static bytes are borrowed, not copied, so the icon's pixels must outlive the texture.
  g_autoptr(GBytes) bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
  return Ref<GdkTexture>::adopt(gdk_memory_texture_new(static_cast<int>(icon.width),
                                                       static_cast<int>(icon.height),
                                                       GDK_MEMORY_R8G8B8A8, bytes, icon.width * 4));
}

}  // namespace husk::gtk
