// The thread-safe web-view handle of husk/core/app.hpp: labels and
// cross-thread evaluation.
#include "husk/gtk/app_host.hpp"
#include "husk/gtk/dispatcher.hpp"
#include "husk/gtk/webview_host.hpp"

namespace husk {

const std::string& Webview::label() const { return shared_->label; }

std::string Webview::window_label() const { return shared_->window_label; }

bool Webview::eval(std::string script) const {
  if (!shared_->app.loop_running()) return false;
  gtk::run_on_main([host = shared_, script = std::move(script)]() mutable {
    host->evaluate_now_or_hold(std::move(script));
  });
  return true;
}

}  // namespace husk
