#pragma once
// Deciding whether the page that sent a command is one of the application's
// own (local) or anything else (remote).
#include <optional>
#include <string>
#include <vector>

#include "husk/core/acl.hpp"
#include "husk/core/manifest.hpp"
#include "husk/core/url.hpp"

namespace husk {

// The shell's own address for pages compiled into the application.
inline constexpr const char* kLocalBase = "husk://localhost";

struct OriginRules {
  Url frontend;                             // the application's frontend address
  std::vector<std::string> custom_schemes;  // schemes registered by the application or plugins
};

// The rules for this manifest: the frontend is its URL when the manifest names
// one, otherwise the shell's local address.
OriginRules origin_rules(const Manifest& manifest, std::vector<std::string> custom_schemes = {});

// Local when the address is the shell's local address, lies on the frontend's
// scheme, host and port, or uses a registered custom scheme; remote otherwise
// (an address that does not parse included).
Origin request_origin(const std::string& url, const OriginRules& rules);

// The origin of a bridge message: `sender_url` is the address the sending
// document reported from the bridge's own script world, `committed_url` the
// document the web view last committed. Local only when both are: a message
// of a page that is on its way out may be read after a local page has
// committed, and a remote page that has just started navigating to a local
// one is still remote. Remote requests carry the sender's address.
Origin message_origin(const std::string& sender_url, const std::string& committed_url,
                      const OriginRules& rules);

}  // namespace husk
