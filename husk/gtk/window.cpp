/*
 * Builds an application window around one web view and registers their shared state under the
 * window's label. create_window keeps a fixed order: refuse a taken label, create the view with
 * its settings, put it in the window, attach handlers, enter the state in app.webviews, and only
 * then load. Load events come back through on_load_changed, which passes commits on to
 * on_document_committed.
 */
#include "husk/gtk/window.hpp"

#include "husk/gtk/hooks.hpp"
#include "husk/gtk/rendering.hpp"
#include "husk/gtk/webview_internal.hpp"

namespace husk::detail {
namespace {

std::string start_url(const WebviewUrl& url) {
  if (url.kind != WebviewUrl::Kind::App) return url.value;
  std::string path = url.value;
  if (!path.empty() && path[0] == '/') path.erase(0, 1);
  return "husk://localhost/" + path;
}

WebKitSettings* make_settings(const WindowConfig& config) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false));
  webkit_settings_set_enable_javascript(settings, !config.javascript_disabled);
  if (config.user_agent) webkit_settings_set_user_agent(settings, config.user_agent->c_str());
  apply_rendering_path(settings);
  return settings;
}

// GTK 4 takes window icons from the icon theme only; on X11 the toplevel
// still accepts pixels, which is how the compiled-in icon reaches the
// window manager.
void set_icon_pixels(GtkWidget* window, gpointer icon_ptr) {
  const auto* icon = static_cast<const Icon*>(icon_ptr);
  if (icon->rgba.empty()) return;
  // The bytes are borrowed, not copied, so the icon's pixels must stay in place while the texture
  // lives. Rows are width * 4 bytes apart, 128 for an icon 32 pixels wide.
  GBytes* bytes = g_bytes_new_static(icon->rgba.data(), icon->rgba.size());
  GdkTexture* texture = gdk_memory_texture_new(static_cast<int>(icon->width),
                                               static_cast<int>(icon->height),
                                               GDK_MEMORY_R8G8B8A8, bytes, icon->width * 4);
  g_bytes_unref(bytes);
  GList* list = g_list_append(nullptr, texture);
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (GDK_IS_TOPLEVEL(surface)) gdk_toplevel_set_icon_list(GDK_TOPLEVEL(surface), list);
  g_list_free_full(list, g_object_unref);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) on_document_committed(*static_cast<WebviewShared*>(data), view);
}

GtkWindow* make_window(AppShared& app, const WindowConfig& config) {
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(app.gapp));
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(config.width),
                              static_cast<int>(config.height));
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_deletable(window, config.closable);
  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);
  // The window has no surface to put an icon on until it is realized.
  g_signal_connect_after(window, "realize", G_CALLBACK(set_icon_pixels),
                         const_cast<Icon*>(&app.manifest.default_window_icon));
  return window;
}

}  // namespace

Status create_window(AppShared& app, const WindowConfig& config) {
  if (app.webviews.count(config.label))
    return Failure{"a window labelled " + config.label + " exists"};
  auto shared = std::make_shared<WebviewShared>();
  shared->label = config.label;
  shared->app = &app;
  shared->window_label = config.label;
  shared->first_url = start_url(config.url);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitSettings* settings = make_settings(config);
  // The network session and the content manager can be set only at construction, hence the
  // properties given to g_object_new.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session",
                                            app.network_session, "user-content-manager", content,
                                            "settings", settings, nullptr));
  // The view holds its own references by now.
  g_object_unref(content);
  g_object_unref(settings);

  GtkWindow* window = make_window(app, config);
  gtk_window_set_child(window, GTK_WIDGET(view));
  // Weak, so that the shared state does not keep closed widgets alive.
  g_weak_ref_set(&shared->view, view);
  g_weak_ref_set(&shared->window, window);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), shared.get());

  install_bridge(app, *shared, view);
  install_webview_behaviour(app, *shared, window, view);
  show_menu_bar(app, window);
  app.webviews[config.label] = shared;

  // Comes after the handlers and the bridge, so that the first document's commit is not missed.
  webkit_web_view_load_uri(view, shared->first_url.c_str());
  // A window configured as not visible still loads its page.
  if (config.visible) gtk_window_present(window);
  return {};
}

}  // namespace husk::detail
