#pragma once
#include <webkit/webkit.h>

#include <string>

namespace husk::gtk {

// The application's persistent network session: website data under
// $XDG_DATA_HOME/<identifier>, caches under $XDG_CACHE_HOME/<identifier>.
// nullptr with *error set when a folder cannot be made.
WebKitNetworkSession* create_network_session(const std::string& identifier, std::string* error);

}  // namespace husk::gtk
