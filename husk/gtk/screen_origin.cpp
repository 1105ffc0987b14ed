#include "husk/gtk/screen_origin.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace husk::gtk {

ScreenPoint view_origin_on_screen(GtkWidget* widget) {
  ScreenPoint origin;
  GtkNative* native = gtk_widget_get_native(widget);
  if (!native) return origin;
  // The widget's place inside its surface, then the surface's place on screen.
  double surface_x = 0, surface_y = 0, nx = 0, ny = 0;
  gtk_native_get_surface_transform(native, &nx, &ny);
  const graphene_point_t corner = GRAPHENE_POINT_INIT(0, 0);
  graphene_point_t in_native;
  if (gtk_widget_compute_point(widget, GTK_WIDGET(native), &corner, &in_native)) {
    surface_x = nx + in_native.x;
    surface_y = ny + in_native.y;
  }
#ifdef GDK_WINDOWING_X11
  GdkSurface* surface = gtk_native_get_surface(native);
  if (GDK_IS_X11_SURFACE(surface)) {
    GdkDisplay* display = gdk_surface_get_display(surface);
    int root_x = 0, root_y = 0;
    // GTK 4.18 deprecates its X11 calls along with the X11 backend, and
    // offers nothing in their place: no GTK call tells where a surface is
    // on the screen. While GTK draws on X11 at all, only the X server can
    // say, so these stay until the backend goes.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    Window child;
    XTranslateCoordinates(gdk_x11_display_get_xdisplay(display), gdk_x11_surface_get_xid(surface),
                          gdk_x11_display_get_xrootwindow(display), 0, 0, &root_x, &root_y, &child);
    G_GNUC_END_IGNORE_DEPRECATIONS
    // The X server counts in device pixels; the surface transform and the
    // page count in logical ones, which are the device's divided by the
    // surface's scale (GDK_SCALE=2 on a HiDPI screen).
    const int scale = gdk_surface_get_scale_factor(surface);
    origin.x = static_cast<double>(root_x) / scale;
    origin.y = static_cast<double>(root_y) / scale;
  }
#endif
  origin.x += surface_x;
  origin.y += surface_y;
  return origin;
}

}  // namespace husk::gtk
