#include "husk/gtk/hooks.hpp"

namespace husk::detail {

// Placeholder until the script bridge lands.
void install_bridge(AppShared&, WebviewShared&, WebKitWebView*) {}

}  // namespace husk::detail
