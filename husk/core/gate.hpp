#pragma once
// The command gate: every request from page script passes it before any
// handler runs. Plugin commands need a grant of the access list; the
// application's own commands pass unless it has an access list of its own.
#include <optional>
#include <string>
#include <vector>

#include "husk/core/acl.hpp"
#include "husk/core/app.hpp"
#include "husk/core/command.hpp"
#include "husk/core/command_key.hpp"

namespace husk {

// The channel plugin's fetch command, through which page script collects data
// that native code queued for it. It passes the gate from any page.
inline constexpr const char* kChannelPlugin = "__HUSK_CHANNEL__";
inline const std::string kChannelFetch = plugin_command_key(kChannelPlugin, "fetch");

struct GateDecision {
  std::optional<std::string> refusal;  // the answer text when refused
  std::vector<ResolvedEntry> entries;  // the grants that let it pass
};

// Decides one request. A missing authority grants nothing.
GateDecision check_gate(const Authority* authority, const Request& request, const Origin& origin);

// Where requests that pass go.
struct CommandRoutes {
  const Authority* authority = nullptr;
  const std::vector<Plugin>* plugins = nullptr;
  const CommandHandler* handler = nullptr;
};

// Gates the request and dispatches it: to the first plugin of that name that
// claims it, or to the application's handler. A refused or unclaimed request
// is answered here; a claimed one by its handler.
void route_command(Invoke invoke, const Origin& origin, const CommandRoutes& routes);

}  // namespace husk
