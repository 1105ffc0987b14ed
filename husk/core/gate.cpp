/*
 * Decides whether a request may run and hands it on. route_command asks check_gate first, answers
 * a refusal on the spot, and otherwise attaches the granted entries before a handler sees the
 * request. Whatever no handler claims gets a not-found answer.
 */
#include "husk/core/gate.hpp"

#include <memory>

namespace husk {
namespace {

// The entries travel with the request until its answer is given, which may
// be after the handler has returned.
void attach_entries(Invoke& invoke, std::vector<ResolvedEntry> entries) {
  // acl is a bare pointer, so the wrapped respond shares ownership of the vector: whoever keeps
  // respond for a late answer keeps the entries alive too.
  auto held = std::make_shared<std::vector<ResolvedEntry>>(std::move(entries));
  invoke.acl = held.get();
  invoke.respond = [held, respond = std::move(invoke.respond)](Answer answer) {
    respond(std::move(answer));
  };
}

void dispatch_to_plugin(Invoke& invoke, const CommandName& name, const CommandRoutes& routes) {
  if (routes.plugins)
    for (const auto& plugin : *routes.plugins)
      if (plugin.name == name.plugin && plugin.handle && plugin.handle(invoke, name.command))
        return;
  // Also reached when a plugin of that name returned false, so such a handler must leave respond
  // usable.
  invoke.respond(Answer::error("Command " + name.command + " not found"));
}

}  // namespace

GateDecision check_gate(const Authority* authority, const Request& request, const Origin& origin) {
  const std::string& cmd = request.cmd;
  std::optional<std::vector<ResolvedEntry>> entries;
  if (authority)
    entries = authority->resolve_access(cmd, request.window_label, request.webview_label, origin);
  // With no authority, a plugin command is gated and an application command passes with no
  // entries.
  const bool gated =
      parse_command_name(cmd).is_plugin || (authority && authority->has_app_manifest());
  if (gated && cmd != kChannelFetch && !entries)
    return {"Command " + cmd + " not allowed by ACL", {}};
  return {std::nullopt, entries.value_or(std::vector<ResolvedEntry>{})};
}

void route_command(Invoke invoke, const Origin& origin, const CommandRoutes& routes) {
  GateDecision decision = check_gate(routes.authority, invoke.request, origin);
  if (decision.refusal) {
    invoke.respond(Answer::error(*decision.refusal));
    return;
  }
  attach_entries(invoke, std::move(decision.entries));
  CommandName name = parse_command_name(invoke.request.cmd);
  if (name.is_plugin) {
    dispatch_to_plugin(invoke, name, routes);
    return;
  }
  if (routes.handler && *routes.handler && (*routes.handler)(invoke)) return;
  invoke.respond(Answer::error("Command " + invoke.request.cmd + " not found"));
}

}  // namespace husk
