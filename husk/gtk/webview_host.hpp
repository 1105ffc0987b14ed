#pragma once
// One web view and the window that holds it, and everything the shell keeps
// for them. The host connects each of the engine's signals once (the table
// is in webview_host.cpp) and hands each to the concerns that need it, in
// the order written there. A new concern is a member and a line in that
// table.
//
// Touched on the main thread only; the label and the application are
// immutable, so a handle on another thread may read them.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>

#include "husk/core/held_scripts.hpp"
#include "husk/core/page_faults.hpp"
#include "husk/core/window_config.hpp"
#include "husk/gtk/drag_drop.hpp"
#include "husk/gtk/gobject_ref.hpp"
#include "husk/gtk/mouse_buttons.hpp"

namespace husk {

class AppHost;

class WebviewHost {
 public:
  // Creates the window of `config` with its one web view of the same label.
  WebviewHost(AppHost& app, const WindowConfig& config);
  ~WebviewHost();
  WebviewHost(const WebviewHost&) = delete;
  WebviewHost& operator=(const WebviewHost&) = delete;

  // Starts loading the first address and shows the window when configured to.
  void start(const WindowConfig& config);

  const std::string label;  // immutable
  AppHost& app;             // immutable
  std::string window_label;
  const std::string first_url;  // the address the view was created with

  gtk::Ref<WebKitWebView> view() const { return view_.lock(); }
  gtk::Ref<GtkWindow> window() const { return window_.lock(); }
  // The address of the document on screen, as last committed.
  const std::string& committed_uri() const { return committed_uri_; }

  // Evaluates in the current top-level document, or holds the script until
  // the first document commits; dropped when the window has gone.
  void evaluate_now_or_hold(std::string script);

  // App-wide events every view hears.
  void engine_process_gone();
  void network_returned();

 private:
  // The engine's signals, in the order of the table.
  void on_load_changed(WebKitLoadEvent event);
  gboolean on_load_failed(WebKitLoadEvent event, gchar* uri, GError* error);
  gboolean on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  GtkWidget* on_create(WebKitNavigationAction* action);
  void on_web_process_terminated(WebKitWebProcessTerminationReason reason);
  gboolean on_permission_request(WebKitPermissionRequest* request);
  gboolean on_run_file_chooser(WebKitFileChooserRequest* request);
  gboolean on_script_dialog(WebKitScriptDialog* dialog);
  gboolean on_print(WebKitPrintOperation* operation);
  gboolean on_context_menu(WebKitContextMenu* menu, WebKitHitTestResult* hit);
  void on_zoom_level(GParamSpec* property);
  gboolean on_script_message(JSCValue* message, WebKitScriptMessageReply* reply);
  void connect_engine_signals(WebKitWebView* view);

  void document_committed(WebKitWebView* view);
  void carry_out(const FaultStep& step);
  bool window_alive() const;

  gtk::WeakRef<WebKitWebView> view_;
  gtk::WeakRef<GtkWindow> window_;
  bool committed_ = false;     // the first document has committed
  std::string committed_uri_;  // the document on screen
  HeldScripts held_scripts_;   // evaluations waiting for the first commit
  PageFaults faults_;          // what the page's losses have led to
  gtk::MouseButtons mouse_buttons_;
  std::unique_ptr<gtk::DragDrop> drag_drop_;  // when the window takes drags
};

}  // namespace husk
