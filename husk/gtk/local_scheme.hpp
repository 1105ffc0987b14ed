#pragma once
// The local scheme: every web view answers "husk://localhost/..." from the
// manifest's page bundle. The scheme is registered once on the web context;
// which web view asks decides the origin its answers allow.
#include <webkit/webkit.h>

namespace husk {
class AppHost;
}

namespace husk::gtk {

void register_local_scheme(AppHost& app, WebKitWebContext* context);

}  // namespace husk::gtk
