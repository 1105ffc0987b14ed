// The thread-safe web-view handle: labels and cross-thread evaluation.
#include "husk/gtk/dispatcher.hpp"
#include "husk/gtk/shared.hpp"
#include "husk/gtk/webview_internal.hpp"

namespace husk {

using detail::WebviewShared;

const std::string& Webview::label() const { return shared_->label; }

std::string Webview::window_label() const { return shared_->window_label; }

bool Webview::eval(std::string script) const {
  if (!shared_->app->loop_running.load()) return false;
  run_on_main_eval(shared_, std::move(script));
  return true;
}

void run_on_main_eval(std::shared_ptr<WebviewShared> shared, std::string script) {
  detail::run_on_main([shared = std::move(shared), script = std::move(script)]() mutable {
    detail::evaluate_now_or_hold(*shared, std::move(script));
  });
}

}  // namespace husk

namespace husk::detail {

namespace {
// A closed window may leave its web view alive for a while (the engine can
// still hold a reference); a request for either one that has gone is dropped.
bool window_alive(WebviewShared& w) {
  GObject* window = static_cast<GObject*>(g_weak_ref_get(&w.window));
  if (!window) return false;
  bool alive = !gtk_widget_in_destruction(GTK_WIDGET(window));
  g_object_unref(window);
  return alive;
}
}  // namespace

void evaluate_now_or_hold(WebviewShared& w, std::string script) {
  if (!window_alive(w)) return;
  WebKitWebView* view = ref_view(w);
  if (!view) return;  // the web view has gone: drop the request
  if (!w.committed) {
    w.held_scripts.hold(std::move(script));
  } else {
    // No callback: the result and any exception are not collected.
    webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  g_object_unref(view);
}

void on_document_committed(WebviewShared& w, WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  w.committed_uri = uri ? uri : "";
  if (w.committed) return;
  w.committed = true;
  for (auto& script : w.held_scripts.release()) evaluate_now_or_hold(w, std::move(script));
}

}  // namespace husk::detail
