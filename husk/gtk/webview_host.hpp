#pragma once
// One web view and the window that holds it, and everything the shell keeps
// for them. The host connects each of the engine's signals once (the table
// is in webview_host.cpp) and hands each to the concerns that need it, in
// the order written there. A new concern is a member and a line in that
// table.
//
// Its lifetime is explicit: every signal handler and event controller the
// host puts on the window, the view and their controllers holds it by
// address, and detach() takes them all off again, after which the host
// reaches neither and may be destroyed while they live on. The application
// detaches a host when its window is destroyed, and every host it still
// holds when it goes itself.
//
// Touched on the main thread only; the labels and the application are
// immutable, so a handle on another thread may read them, and may hold the
// host past its detach: the destructor then has no toolkit object to touch.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <string>

#include "husk/core/held_scripts.hpp"
#include "husk/core/page_faults.hpp"
#include "husk/core/window_config.hpp"
#include "husk/gtk/drag_drop.hpp"
#include "husk/gtk/full_screen_hint.hpp"
#include "husk/gtk/gobject_ref.hpp"
#include "husk/gtk/mouse_buttons.hpp"

namespace husk {

class AppHost;
namespace gtk {
class MediaPrompts;
}

class WebviewHost {
 public:
  // Creates the window of `config` with its one web view of the same label;
  // `window_gone` runs when the window is destroyed.
  WebviewHost(AppHost& app, const WindowConfig& config, std::function<void()> window_gone);
  ~WebviewHost();
  WebviewHost(const WebviewHost&) = delete;
  WebviewHost& operator=(const WebviewHost&) = delete;

  // Starts loading the first address and shows the window when configured to.
  void start(const WindowConfig& config);
  // Takes the host's handlers and controllers off the window and the view,
  // and lets go of both: requests made after it are dropped. Main thread;
  // nothing to do once done.
  void detach();

  const std::string label;
  const std::string window_label;  // of the window that holds the view
  const std::string first_url;     // the address the view was created with
  AppHost& app;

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
  gboolean on_enter_fullscreen();
  gboolean on_leave_fullscreen();
  gboolean on_show_notification(WebKitNotification* notification);
  gboolean on_query_permission_state(WebKitPermissionStateQuery* query);
  gboolean on_run_file_chooser(WebKitFileChooserRequest* request);
  gboolean on_script_dialog(WebKitScriptDialog* dialog);
  gboolean on_print(WebKitPrintOperation* operation);
  gboolean on_context_menu(WebKitContextMenu* menu, WebKitHitTestResult* hit);
  void on_zoom_level(GParamSpec* property);
  gboolean on_script_message(JSCValue* message, WebKitScriptMessageReply* reply);
  void connect_engine_signals(WebKitWebView* view);
  static void on_window_realized(GtkWidget* window, gpointer self);
  static void on_window_destroyed(GtkWidget* window, gpointer self);

  void document_committed(WebKitWebView* view);
  void carry_out(const FaultStep& step);
  bool window_alive() const;

  gtk::WeakRef<WebKitWebView> view_;
  gtk::WeakRef<GtkWindow> window_;
  // The view's, where the bridge's messages arrive.
  gtk::WeakRef<WebKitUserContentManager> content_;
  std::function<void()> window_gone_;
  bool committed_ = false;     // the first document has committed
  std::string committed_uri_;  // the document on screen
  HeldScripts held_scripts_;   // evaluations waiting for the first commit
  PageFaults faults_;          // what the page's losses have led to
  gtk::MouseButtons mouse_buttons_;
  std::unique_ptr<gtk::DragDrop> drag_drop_;  // when the window takes drags
  std::unique_ptr<gtk::FullScreenHint> full_screen_hint_;
  std::unique_ptr<gtk::MediaPrompts> media_prompts_;  // camera and microphone
};

}  // namespace husk
