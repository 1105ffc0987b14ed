#pragma once
// The application as the GTK backend keeps it: what the program handed in
// when it was built, its web views, and what all of them share. Touched on
// the main thread only, except where a member says otherwise.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "husk/core/app.hpp"
#include "husk/core/shell_texts.hpp"
#include "husk/gtk/gobject_ref.hpp"
#include "husk/gtk/network_process_watch.hpp"

namespace husk {

class AppHost {
 public:
  AppHost() = default;
  ~AppHost();
  AppHost(const AppHost&) = delete;
  AppHost& operator=(const AppHost&) = delete;

  // What the toolkit must be told before it starts, for the whole process:
  // the drawing path the machine calls for. Called once, before gtk_init.
  static void prepare_toolkit();

  // What every web view shares, set up once before the first one: the
  // persistent network session and its data store, the refusal of
  // downloads, the local scheme, the network monitor and the watch on the
  // engine's network process. The reason when a data folder cannot be made.
  Status start_engine();
  WebKitNetworkSession* network_session() const { return network_session_.get(); }

  // A web view committed a document: the engine's network process is running by now.
  void document_committed() { network_process_.watch(); }

  Manifest manifest;
  GtkApplication* gapp = nullptr;
  std::vector<Plugin> plugins;
  CommandHandler handler;
  SetupHook setup;
  ShellTexts texts;
  RunEventCallback on_event;
  std::map<std::type_index, std::shared_ptr<void>> states;
  std::map<std::string, std::shared_ptr<WebviewHost>> webviews;
  std::atomic<bool> loop_running{false};  // read from any thread

 private:
  void on_network_process_gone();
  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self);

  gtk::Ref<WebKitNetworkSession> network_session_;
  gtk::NetworkProcessWatch network_process_{[this] { on_network_process_gone(); }};
  gulong network_changed_ = 0;
};

}  // namespace husk
