#pragma once
// The program's one command: `open_in_browser` hands a mail, telephone or
// web address to the user's default application.
#include "husk/core/acl.hpp"
#include "husk/core/command.hpp"
#include "husk/core/opener.hpp"

namespace zelt {

inline constexpr const char* kOpenInBrowser = "open_in_browser";

// Claims only the exact name `open_in_browser`. Reads `url`; opens it with
// `opener` (no program) when `scope` allows it; answers null whatever the
// opener makes of it.
bool handle_open_in_browser(husk::Invoke& invoke, const husk::Opener& opener,
                            const husk::ScopeLists& scope);

// The command handler installed on the builder: the opener state and the
// opener's URL scope come from the application.
bool open_in_browser_handler(husk::Invoke& invoke);

}  // namespace zelt
