#pragma once
#include <webkit/webkit.h>

#include <string>

#include "husk/core/result.hpp"

namespace husk::gtk {

// The application's persistent network session: website data under
// $XDG_DATA_HOME/<identifier>, caches under $XDG_CACHE_HOME/<identifier>.
// The reason when a folder cannot be made.
Result<WebKitNetworkSession*> create_network_session(const std::string& identifier);

}  // namespace husk::gtk
