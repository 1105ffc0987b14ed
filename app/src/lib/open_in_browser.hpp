#pragma once
// The program's one command: `open_in_browser` hands a mail, telephone or
// web address to the user's default application, for the service's own
// pages only.
#include "husk/core/acl.hpp"
#include "husk/core/command.hpp"
#include "husk/core/opener.hpp"
#include "husk/core/service_site.hpp"

namespace zelt {

inline constexpr const char* kOpenInBrowser = "open_in_browser";

// Claims only the exact name `open_in_browser`. Refuses it, opening
// nothing, unless both the document that sent it and the one the window had
// committed are pages of `site`. Otherwise reads `url`, opens it with
// `opener` (no program) when `scope` allows it, and answers null whatever
// the opener makes of it.
bool handle_open_in_browser(husk::Invoke& invoke, const husk::Opener& opener,
                            const husk::ScopeLists& scope, const husk::ServiceSite& site);

// The command handler installed on the builder: the opener state and the
// opener's URL scope come from the application, the service's pages from
// the build.
bool open_in_browser_handler(husk::Invoke& invoke);

}  // namespace zelt
