#include "husk/gtk/hooks.hpp"

namespace husk::detail {

// Placeholder until the web-view behaviour lands.
void install_webview_behaviour(AppShared&, WebviewShared&, GtkWindow*, WebKitWebView*) {}

}  // namespace husk::detail
