#include "husk/gtk/app_host.hpp"

#include "husk/gtk/data_store.hpp"
#include "husk/gtk/local_scheme.hpp"
#include "husk/gtk/navigation.hpp"
#include "husk/gtk/rendering.hpp"
#include "husk/gtk/webview_host.hpp"

namespace husk {

AppHost::~AppHost() {
  if (network_changed_)
    g_signal_handler_disconnect(g_network_monitor_get_default(), network_changed_);
}

void AppHost::prepare_toolkit() {
  // GTK fixes its renderer when it first draws.
  gtk::choose_toolkit_renderer();
}

Status AppHost::start_engine() {
  auto session = gtk::create_network_session(manifest.config.identity.identifier);
  if (!session) return Failure{session.error()};
  network_session_ = gtk::Ref<WebKitNetworkSession>::adopt(*session);
  gtk::refuse_downloads(network_session_.get());
  gtk::register_local_scheme(*this, webkit_web_context_get_default());
  // While an offline error page is shown, its page is tried again as soon
  // as GLib's network monitor says the network is back.
  network_changed_ = g_signal_connect(g_network_monitor_get_default(), "network-changed",
                                      G_CALLBACK(on_network_changed), this);
  return {};
}

void AppHost::on_network_changed(GNetworkMonitor*, gboolean available, gpointer self) {
  if (!available) return;
  for (auto& [label, webview] : static_cast<AppHost*>(self)->webviews) webview->network_returned();
}

// Treated like a crash of the views' own processes: each page is loaded
// again, once; a second end soon after shows the error page instead.
void AppHost::on_network_process_gone() {
  for (auto& [label, webview] : webviews) webview->engine_process_gone();
}

}  // namespace husk
