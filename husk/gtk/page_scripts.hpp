#pragma once
// The shell's scripts in every top-level document, from its first moment
// and before the site's own. Frames get none: only the top-level document
// can send commands.
#include <webkit/webkit.h>

#include <string>
#include <vector>

#include "husk/core/app.hpp"

namespace husk::gtk {

// In this order: the bridge's own half (in its script world), the page's
// bridge, the plugins' scripts, then print and drag regions, which send
// their requests through the bridge.
void add_page_scripts(WebKitUserContentManager* content, const std::string& bridge_script,
                      const std::vector<Plugin>& plugins);

}  // namespace husk::gtk
