// A page that cannot be loaded (no network, no route, a name that does not
// resolve, a refused or broken connection) shows the shell's error page in
// place of the engine's English one. While it is shown, the page is tried
// again by itself as soon as GLib's network monitor says the network is back.
#include "husk/gtk/behaviour.hpp"

namespace husk::detail {
namespace {

// Failures that are not the network's: a navigation the user or the page
// replaced, content the shell chose not to show (see the navigation policy),
// a download that never starts. The page stays as it is for those.
bool network_failure(const GError* error) {
  if (!error) return false;
  if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_DOWNLOAD_ERROR) return false;
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return false;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return false;
  return true;
}

gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
  if (!network_failure(error)) return FALSE;
  show_error_page(view, ErrorPage::Offline, uri ? uri : "");
  return TRUE;  // instead of the engine's own error page
}

void on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
  if (!available) return;
  WebKitWebView* view = WEBKIT_WEB_VIEW(g_weak_ref_get(static_cast<GWeakRef*>(data)));
  if (!view) return;
  const PageFaults& faults = page_faults(view);
  if (faults.shown == ErrorPage::Offline && faults.loading == ErrorPage::None)
    webkit_web_view_load_uri(view, faults.failed_uri.c_str());
  g_object_unref(view);
}

void free_weak_ref(gpointer data, GClosure*) {
  auto* ref = static_cast<GWeakRef*>(data);
  g_weak_ref_clear(ref);
  delete ref;
}

}  // namespace

void install_offline_page(WebKitWebView* view) {
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
  // The monitor outlives every view: it holds only a weak reference.
  auto* ref = new GWeakRef;
  g_weak_ref_init(ref, view);
  g_signal_connect_data(g_network_monitor_get_default(), "network-changed",
                        G_CALLBACK(on_network_changed), ref, free_weak_ref, GConnectFlags{});
}

}  // namespace husk::detail
