#pragma once
// State the GTK backend keeps behind the public handles. Everything here is
// touched on the main thread only, except where a member says otherwise.
#include <webkit/webkit.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

#include "husk/core/app.hpp"
#include "husk/core/held_scripts.hpp"

namespace husk::detail {

struct WebviewShared {
  std::string label;            // immutable
  AppShared* app = nullptr;     // immutable
  GWeakRef view;                // WebKitWebView; cleared when it is destroyed
  GWeakRef window;              // GtkWindow holding the view
  std::string window_label;     // main thread
  std::string first_url;        // the URL the view was created with
  bool committed = false;       // the first document has committed
  std::string committed_uri;    // URI of the document currently shown
  HeldScripts held_scripts;     // evaluations waiting for the first commit

  WebviewShared() { g_weak_ref_init(&view, nullptr), g_weak_ref_init(&window, nullptr); }
  ~WebviewShared() { g_weak_ref_clear(&view), g_weak_ref_clear(&window); }
  WebviewShared(const WebviewShared&) = delete;
  WebviewShared& operator=(const WebviewShared&) = delete;
};

struct AppShared {
  Manifest manifest;
  GtkApplication* gapp = nullptr;
  std::vector<Plugin> plugins;
  CommandHandler handler;
  SetupHook setup;
  RunEventCallback on_event;
  std::map<std::type_index, std::shared_ptr<void>> states;
  std::map<std::string, std::shared_ptr<WebviewShared>> webviews;
  WebKitNetworkSession* network_session = nullptr;
  std::atomic<bool> loop_running{false};  // read from any thread
  int exit_status = 0;
};

// Takes a new reference to the web view, or nullptr when it is gone.
inline WebKitWebView* ref_view(WebviewShared& w) {
  return static_cast<WebKitWebView*>(g_weak_ref_get(&w.view));
}

}  // namespace husk::detail
