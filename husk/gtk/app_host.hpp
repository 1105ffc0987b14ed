#pragma once
// The application as the GTK backend keeps it: what the program handed in
// when it was built, its web views, and what all of them share. Everything
// is private and reached through what callers need; the web views' table
// above all, which nothing else touches. Main thread only, except
// loop_running().
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "husk/core/app.hpp"
#include "husk/core/shell_texts.hpp"
#include "husk/core/window_config.hpp"
#include "husk/gtk/gobject_ref.hpp"
#include "husk/gtk/network_process_watch.hpp"
#include "husk/gtk/notifications.hpp"

namespace husk {

class AppHost : public std::enable_shared_from_this<AppHost> {
 public:
  // What the program hands in while it builds the application (Builder).
  struct Config {
    Manifest manifest;
    std::vector<Plugin> plugins;  // the program's, dispatched after the shell's own groups
    CommandHandler handler;
    SetupHook setup;
    ShellTexts texts;
    NotifyingSites notifying_sites;
  };

  // Touches no toolkit: the shell's command groups, then the program's plugins.
  explicit AppHost(Config config);
  ~AppHost();
  AppHost(const AppHost&) = delete;
  AppHost& operator=(const AppHost&) = delete;

  // What the toolkit and the engine must be told before they start, for the
  // whole process: the drawing path the machine calls for, and how often the
  // engine collects a page's script heap. Called once, before gtk_init.
  static void prepare_toolkit();

  // The GtkApplication under the manifest's identifier, the menu bar, and
  // what every web view shares: the persistent network session and its
  // data store, the refusal of downloads, the local scheme, the network
  // monitor and the watch on the engine's network process. The reason when
  // the identifier is invalid or a data folder cannot be made.
  Status start();

  const Manifest& manifest() const { return config_.manifest; }
  const std::vector<Plugin>& plugins() const { return plugins_; }
  const CommandHandler& handler() const { return config_.handler; }
  const ShellTexts& texts() const { return config_.texts; }
  GtkApplication* gapp() const { return gapp_.get(); }
  WebKitNetworkSession* network_session() const { return network_session_.get(); }
  gtk::DesktopNotifications& notifications() const { return *notifications_; }

  // The web views. A host is found by its label or by the engine's view it
  // holds; null when there is none (a view the shell did not create).
  std::shared_ptr<WebviewHost> webview(std::string_view label) const;
  std::shared_ptr<WebviewHost> webview_of(WebKitWebView* view) const;
  std::vector<std::shared_ptr<WebviewHost>> webviews() const;  // by label
  // Creates the window of `config` with its web view and starts loading;
  // the reason when the label is taken. The host leaves the table when its
  // window is destroyed.
  Status open_webview(const WindowConfig& config);

  // Managed state, one value per type; the first value set stays.
  void manage(std::type_index type, std::shared_ptr<void> value);
  std::shared_ptr<void> state(std::type_index type) const;

  // Runs the application until it quits (run_loop.cpp): the ready step on
  // the first activation, the program's setup hook, its events. Returns the
  // exit status.
  int run(RunEventCallback on_event);
  bool loop_running() const { return loop_running_.load(); }  // any thread

  // A web view committed a document: the engine's network process is running by now.
  void document_committed() { network_process_.watch(); }

 private:
  void erase_webview(const std::string& label);
  void on_network_process_gone();
  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self);
  // run_loop.cpp
  static void on_activate(GApplication*, gpointer self);
  void ready_step();
  [[noreturn]] void stop(const std::string& text);
  void register_or_run_alone();

  Config config_;
  std::vector<Plugin> plugins_;
  gtk::Ref<GtkApplication> gapp_;
  std::map<std::string, std::shared_ptr<WebviewHost>, std::less<>> webviews_;
  std::map<std::type_index, std::shared_ptr<void>> states_;
  RunEventCallback on_event_;
  bool ready_ = false;  // the ready step has run
  std::atomic<bool> loop_running_{false};

  gtk::Ref<WebKitNetworkSession> network_session_;
  gtk::NetworkProcessWatch network_process_{[this] { on_network_process_gone(); }};
  gulong network_changed_ = 0;
  std::unique_ptr<gtk::DesktopNotifications> notifications_;
};

}  // namespace husk
