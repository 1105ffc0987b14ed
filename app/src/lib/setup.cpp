#include "lib/setup.hpp"

#include "lib/main_window.hpp"
#include "lib/reinjection.hpp"
#include "zelt/embedded.hpp"

namespace zelt {

husk::Status setup(husk::App& app) {
  // The main web view must be the one the main window was created with.
  auto view = app.get_webview(kMainWindow);
  if (!view || view->window_label() != kMainWindow) return husk::Failure{"main window not found"};
  return start_reinjection(std::move(*view), integration_script);
}

}  // namespace zelt
