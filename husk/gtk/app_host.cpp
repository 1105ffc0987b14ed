#include "husk/gtk/app_host.hpp"

#include "husk/gtk/builtin_commands.hpp"
#include "husk/gtk/data_store.hpp"
#include "husk/gtk/local_scheme.hpp"
#include "husk/gtk/menu_bar.hpp"
#include "husk/gtk/navigation.hpp"
#include "husk/gtk/rendering.hpp"
#include "husk/gtk/script_heap.hpp"
#include "husk/gtk/webview_host.hpp"

namespace husk {

AppHost::AppHost(Config config) : config_(std::move(config)) {
  plugins_ = gtk::builtin_groups(*this);
  for (auto& plugin : config_.plugins) plugins_.push_back(std::move(plugin));
  config_.plugins.clear();
}

// Hosts that outlive the table (a handle on another thread) must not hear
// from the engine or their widgets again, nor reach back here.
AppHost::~AppHost() {
  for (auto& [label, webview] : webviews_) webview->detach();
  notifications_.reset();
  if (network_changed_)
    g_signal_handler_disconnect(g_network_monitor_get_default(), network_changed_);
}

void AppHost::prepare_toolkit() {
  // GTK fixes its renderer when it first draws; the engine reads its tuning
  // when it starts its processes.
  gtk::choose_toolkit_renderer();
  gtk::pace_page_heap_collections();
}

Status AppHost::start() {
  const std::string& id = manifest().config.identity.identifier;
  if (!g_application_id_is_valid(id.c_str()))
    return Failure{"invalid application identifier " + id};
  // Uniqueness on the session bus: a second start hands over to the first.
  gapp_ =
      gtk::Ref<GtkApplication>::adopt(gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  // The desktop entry and the theme icons are named after the application
  // id too: windows named the same way are matched to them by task switchers.
  gtk_window_set_default_icon_name(id.c_str());
  gtk::choose_scroll_bars();

  auto session = gtk::create_network_session(id);
  if (!session) return Failure{session.error()};
  network_session_ = gtk::Ref<WebKitNetworkSession>::adopt(*session);
  gtk::refuse_downloads(network_session_.get());
  gtk::register_local_scheme(*this, webkit_web_context_get_default());
  // While an offline error page is shown, its page is tried again as soon
  // as GLib's network monitor says the network is back.
  network_changed_ = g_signal_connect(g_network_monitor_get_default(), "network-changed",
                                      G_CALLBACK(on_network_changed), this);
  gtk::install_menu_bar(gapp(), manifest());
  notifications_ = std::make_unique<gtk::DesktopNotifications>(*this, config_.notifying_sites);
  return {};
}

// ---------------------------------------------------------------- web views

std::shared_ptr<WebviewHost> AppHost::webview(std::string_view label) const {
  auto it = webviews_.find(label);
  return it == webviews_.end() ? nullptr : it->second;
}

std::shared_ptr<WebviewHost> AppHost::webview_of(WebKitWebView* view) const {
  for (const auto& [label, webview] : webviews_)
    if (view && webview->view().get() == view) return webview;
  return nullptr;
}

std::vector<std::shared_ptr<WebviewHost>> AppHost::webviews() const {
  std::vector<std::shared_ptr<WebviewHost>> all;
  for (const auto& [label, webview] : webviews_) all.push_back(webview);
  return all;
}

Status AppHost::open_webview(const WindowConfig& config) {
  if (webviews_.count(config.label))
    return Failure{"a window labelled " + config.label + " exists"};
  const std::string label = config.label;
  auto webview =
      std::make_shared<WebviewHost>(*this, config, [this, label] { erase_webview(label); });
  webviews_.emplace(label, webview);
  webview->start(config);
  return {};
}

void AppHost::erase_webview(const std::string& label) {
  auto it = webviews_.find(label);
  if (it == webviews_.end()) return;
  // On the main thread, whoever drops the last reference: a handle on
  // another thread may hold the host a while longer.
  it->second->detach();
  if (notifications_) notifications_->page_gone(label);
  webviews_.erase(it);
}

// ------------------------------------------------------------ managed state

void AppHost::manage(std::type_index type, std::shared_ptr<void> value) {
  states_.try_emplace(type, std::move(value));
}

std::shared_ptr<void> AppHost::state(std::type_index type) const {
  auto it = states_.find(type);
  return it == states_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------- app-wide events

void AppHost::on_network_changed(GNetworkMonitor*, gboolean available, gpointer self) {
  if (!available) return;
  for (auto& webview : static_cast<AppHost*>(self)->webviews()) webview->network_returned();
}

// Treated like a crash of the views' own processes: each page is loaded
// again, once; a second end soon after shows the error page instead.
void AppHost::on_network_process_gone() {
  for (auto& webview : webviews()) webview->engine_process_gone();
}

}  // namespace husk
