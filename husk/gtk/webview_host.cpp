#include "husk/gtk/webview_host.hpp"

#include "husk/gtk/app_host.hpp"
#include "husk/gtk/bridge.hpp"
#include "husk/gtk/context_menu.hpp"
#include "husk/gtk/error_page.hpp"
#include "husk/gtk/file_chooser.hpp"
#include "husk/gtk/icon_texture.hpp"
#include "husk/gtk/menu_bar.hpp"
#include "husk/gtk/navigation.hpp"
#include "husk/gtk/page_dialogs.hpp"
#include "husk/gtk/page_scripts.hpp"
#include "husk/gtk/permissions.hpp"
#include "husk/gtk/rendering.hpp"
#include "husk/gtk/window_state.hpp"
#include "husk/gtk/zoom_lock.hpp"

namespace husk {
namespace {

std::string start_url(const WebviewUrl& url) {
  if (url.kind != WebviewUrl::Kind::App) return url.value;
  std::string path = url.value;
  if (!path.empty() && path[0] == '/') path.erase(0, 1);
  return "husk://localhost/" + path;
}

gtk::Ref<WebKitSettings> make_settings(const WindowConfig& config) {
  auto settings = gtk::Ref<WebKitSettings>::adopt(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), config.devtools.value_or(false));
  webkit_settings_set_enable_javascript(settings.get(), !config.javascript_disabled);
  if (config.user_agent) webkit_settings_set_user_agent(settings.get(), config.user_agent->c_str());
  gtk::apply_rendering_path(settings.get());
  return settings;
}

// GTK 4 takes window icons from the icon theme only; on X11 the toplevel
// still accepts pixels, which is how the compiled-in icon reaches the
// window manager.
void set_icon_pixels(GtkWidget* window, const Icon& icon) {
  auto texture = gtk::texture_from_icon(icon);
  if (!texture) return;
  g_autoptr(GList) list = g_list_append(nullptr, texture.get());
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (GDK_IS_TOPLEVEL(surface)) gdk_toplevel_set_icon_list(GDK_TOPLEVEL(surface), list);
}

GtkWindow* make_window(AppHost& app, const WindowConfig& config) {
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(app.gapp()));
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(config.width),
                              static_cast<int>(config.height));
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_deletable(window, config.closable);
  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);
  return window;
}

// Connects `Method` of the host to a signal; the handler's arguments are the
// signal's, less its instance.
template <auto Method>
struct Slot;
template <class R, class... Args, R (WebviewHost::*Method)(Args...)>
struct Slot<Method> {
  static R call(gpointer, Args... args, gpointer self) {
    return (static_cast<WebviewHost*>(self)->*Method)(args...);
  }
};

template <auto Method>
void connect(gpointer instance, const char* signal, WebviewHost* host) {
  g_signal_connect(instance, signal, G_CALLBACK(Slot<Method>::call), host);
}

}  // namespace

WebviewHost::WebviewHost(AppHost& app_host, const WindowConfig& config,
                         std::function<void()> window_gone)
    : label(config.label),
      window_label(config.label),
      first_url(start_url(config.url)),
      app(app_host),
      window_gone_(std::move(window_gone)),
      media_prompts_(std::make_unique<gtk::MediaPrompts>(app_host.texts())) {
  auto content = gtk::Ref<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  auto settings = make_settings(config);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session",
                                            app.network_session(), "user-content-manager",
                                            content.get(), "settings", settings.get(), nullptr));
  GtkWindow* window = make_window(app, config);
  // The window holds the view, under the full-screen hint.
  full_screen_hint_ =
      std::make_unique<gtk::FullScreenHint>(window, view, app.texts().fullscreen_hint);
  gtk::watch_page_full_screen(window);
  view_.set(view);
  window_.set(window);
  content_.set(content.get());
  g_signal_connect_after(window, "realize", G_CALLBACK(on_window_realized), this);
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), this);

  gtk::open_bridge_channel(content.get());
  gtk::add_page_scripts(content.get(), gtk::page_bridge_script(window_label, label), app.plugins());
  app.notifications().add_page_scripts(content.get());
  connect_engine_signals(view);
  gtk::offer_media_devices(view);
  gtk::claim_pinches(view);
  mouse_buttons_.attach(view);
  if (config.drag_drop_enabled)
    drag_drop_ = std::make_unique<gtk::DragDrop>(window_label, window, view);
  gtk::show_menu_bar(window, view);
}

WebviewHost::~WebviewHost() { detach(); }

void WebviewHost::detach() {
  // Every handler of the host's own is connected with the host as its data.
  if (auto view = view_.lock()) g_signal_handlers_disconnect_by_data(view.get(), this);
  if (auto content = content_.lock()) g_signal_handlers_disconnect_by_data(content.get(), this);
  if (auto window = window_.lock()) g_signal_handlers_disconnect_by_data(window.get(), this);
  mouse_buttons_.detach();
  drag_drop_.reset();
  full_screen_hint_.reset();
  media_prompts_.reset();  // the view is going: its requests are denied
  view_.set(nullptr);
  window_.set(nullptr);
  content_.set(nullptr);
}

void WebviewHost::on_window_realized(GtkWidget* window, gpointer self) {
  set_icon_pixels(window, static_cast<WebviewHost*>(self)->app.manifest().default_window_icon);
}

void WebviewHost::on_window_destroyed(GtkWidget*, gpointer self) {
  // A copy: what it runs may destroy the host, and the function with it.
  const auto window_gone = static_cast<WebviewHost*>(self)->window_gone_;
  if (window_gone) window_gone();
}

// The table: each engine signal once. Where a signal matters to several
// concerns, its handler below calls them in order.
void WebviewHost::connect_engine_signals(WebKitWebView* view) {
  connect<&WebviewHost::on_load_changed>(view, "load-changed", this);
  connect<&WebviewHost::on_load_failed>(view, "load-failed", this);
  connect<&WebviewHost::on_decide_policy>(view, "decide-policy", this);
  connect<&WebviewHost::on_create>(view, "create", this);
  connect<&WebviewHost::on_web_process_terminated>(view, "web-process-terminated", this);
  connect<&WebviewHost::on_permission_request>(view, "permission-request", this);
  connect<&WebviewHost::on_enter_fullscreen>(view, "enter-fullscreen", this);
  connect<&WebviewHost::on_leave_fullscreen>(view, "leave-fullscreen", this);
  connect<&WebviewHost::on_show_notification>(view, "show-notification", this);
  connect<&WebviewHost::on_query_permission_state>(view, "query-permission-state", this);
  connect<&WebviewHost::on_run_file_chooser>(view, "run-file-chooser", this);
  connect<&WebviewHost::on_script_dialog>(view, "script-dialog", this);
  connect<&WebviewHost::on_print>(view, "print", this);
  connect<&WebviewHost::on_context_menu>(view, "context-menu", this);
  connect<&WebviewHost::on_zoom_level>(view, "notify::zoom-level", this);
  connect<&WebviewHost::on_script_message>(webkit_web_view_get_user_content_manager(view),
                                           "script-message-with-reply-received::husk", this);
}

void WebviewHost::start(const WindowConfig& config) {
  auto view = view_.lock();
  webkit_web_view_load_uri(view.get(), first_url.c_str());
  if (config.visible) gtk_window_present(window_.lock().get());
}

// --------------------------------------------------------- the engine's signals

void WebviewHost::on_load_changed(WebKitLoadEvent event) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto view = view_.lock();
  document_committed(view.get());  // the bridge's sender rule and held scripts
  media_prompts_->page_gone();     // the document that asked is gone
  faults_.document_committed();    // an error page being loaded is now shown
  app.document_committed();        // the network process runs by now: watch it
}

gboolean WebviewHost::on_load_failed(WebKitLoadEvent, gchar* uri, GError* error) {
  const LoadFailure failure = gtk::classify_load_failure(error);
  // Nothing on screen says why a link led nowhere; this line does.
  if (failure == LoadFailure::CannotShow)
    g_debug("the engine cannot show %s, the page stays: %s", uri ? uri : "", error->message);
  const auto step = faults_.after_load_failure(failure, uri ? uri : "");
  if (!step) return FALSE;  // the engine's own answer
  carry_out(*step);
  return TRUE;
}

gboolean WebviewHost::on_decide_policy(WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type) {
  return gtk::decide_navigation(decision, type);
}

// window.open and friends: no view is created, so the page gets null.
GtkWidget* WebviewHost::on_create(WebKitNavigationAction*) { return nullptr; }

void WebviewHost::on_web_process_terminated(WebKitWebProcessTerminationReason reason) {
  // Whatever ended it, the documents it held are gone.
  media_prompts_->page_gone();
  // The shell never ends a process on purpose; one that was ended through
  // the API is the caller's business.
  if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) engine_process_gone();
}

gboolean WebviewHost::on_permission_request(WebKitPermissionRequest* request) {
  auto view = view_.lock();
  const char* current = view ? webkit_web_view_get_uri(view.get()) : nullptr;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    const auto& notifications = app.notifications();
    gtk::answer_notification_request(request, notifications.allows(committed_uri_) &&
                                                  notifications.allows(current ? current : ""));
    return TRUE;
  }
  gtk::decide_permission(request, window_.lock().get(), committed_uri_, current ? current : "",
                         *media_prompts_);
  return TRUE;
}

// The engine takes the window to full screen and back itself, and only on
// the user's gesture (a click or a key on the page); the shell tells the
// user how to leave, and that the window follows the page back out.
gboolean WebviewHost::on_enter_fullscreen() {
  if (auto window = window_.lock()) gtk::page_entered_full_screen(window.get());
  full_screen_hint_->show();
  return FALSE;
}

gboolean WebviewHost::on_leave_fullscreen() {
  if (auto window = window_.lock()) gtk::page_left_full_screen(window.get());
  full_screen_hint_->hide();
  return FALSE;
}

gboolean WebviewHost::on_show_notification(WebKitNotification* notification) {
  return app.notifications().show(label, committed_uri_, notification);
}

gboolean WebviewHost::on_query_permission_state(WebKitPermissionStateQuery* query) {
  return app.notifications().answer_query(query);
}

gboolean WebviewHost::on_run_file_chooser(WebKitFileChooserRequest* request) {
  auto window = window_.lock();
  if (!window) return FALSE;
  gtk::run_file_chooser(window.get(), request);
  return TRUE;
}

gboolean WebviewHost::on_script_dialog(WebKitScriptDialog* dialog) {
  gtk::answer_without_showing(dialog);
  return TRUE;
}

// window.print() from any frame prints nothing: the page's print command is
// refused to the site, and the engine's own print dialog would bypass that.
gboolean WebviewHost::on_print(WebKitPrintOperation*) { return TRUE; }

gboolean WebviewHost::on_context_menu(WebKitContextMenu* menu, WebKitHitTestResult*) {
  return !gtk::filter_context_menu(menu);
}

void WebviewHost::on_zoom_level(GParamSpec*) {
  if (auto view = view_.lock()) gtk::hold_zoom_level(view.get());
}

gboolean WebviewHost::on_script_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  return gtk::answer_script_message(*this, message, reply);
}

// ---------------------------------------------------------------- documents

bool WebviewHost::window_alive() const {
  // A closed window may leave its web view alive for a while (the engine can
  // still hold a reference); a request for either one that has gone is dropped.
  auto window = window_.lock();
  return window && !gtk_widget_in_destruction(GTK_WIDGET(window.get()));
}

void WebviewHost::evaluate_now_or_hold(std::string script) {
  if (!window_alive()) return;
  auto view = view_.lock();
  if (!view) return;  // the web view has gone: drop the request
  if (!committed_) {
    held_scripts_.hold(std::move(script));
    return;
  }
  // No callback: the result and any exception are not collected.
  webkit_web_view_evaluate_javascript(view.get(), script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void WebviewHost::document_committed(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  committed_uri_ = uri ? uri : "";
  if (committed_) return;
  committed_ = true;
  for (auto& script : held_scripts_.release()) evaluate_now_or_hold(std::move(script));
}

// ------------------------------------------------------------------- faults

void WebviewHost::engine_process_gone() {
  auto view = view_.lock();
  if (!view) return;
  const char* uri = webkit_web_view_get_uri(view.get());
  carry_out(faults_.after_engine_crash(uri ? uri : "", PageFaults::Clock::now()));
}

void WebviewHost::network_returned() { carry_out(faults_.when_network_returns()); }

void WebviewHost::carry_out(const FaultStep& step) {
  auto view = view_.lock();
  if (!view) return;
  switch (step.kind) {
    case FaultStep::Kind::KeepPage:
      break;
    case FaultStep::Kind::Reload:
      webkit_web_view_reload(view.get());
      break;
    case FaultStep::Kind::ShowErrorPage:
      gtk::load_error_page(view.get(), step.page, step.uri, app.texts());
      break;
    case FaultStep::Kind::Load:
      webkit_web_view_load_uri(view.get(), step.uri.c_str());
      break;
  }
}

}  // namespace husk
