#include "lib/setup.hpp"

#include "lib/reinjection.hpp"
#include "zelt/embedded.hpp"

namespace zelt {

namespace {
constexpr std::string_view kMainLabel = "main";
}

husk::Status setup(husk::App& app) {
  // The web view `main` must be the one the window `main` was created with.
  auto view = app.get_webview(kMainLabel);
  if (!view || view->window_label() != kMainLabel) return husk::Failure{"main window not found"};
  return start_reinjection(std::move(*view), integration_script);
}

}  // namespace zelt
