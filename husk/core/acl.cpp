/*
 * Decides whether a command may run for a given caller and collects the scopes that come with the
 * grant. resolve_access checks denials first, then returns the allowed entries that fit the
 * caller's origin and labels; command_scopes takes such entries and merges the scopes they refer
 * to. Global scopes are looked up separately, by plugin name.
 */
#include "husk/core/acl.hpp"

#include <algorithm>

#include "husk/core/glob.hpp"

namespace husk {
namespace {

// An empty pattern list matches nothing, so an entry with neither window nor web view patterns
// admits no caller.
bool any_matches(const std::vector<std::string>& patterns, const std::string& label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& p) { return glob_match(p, label); });
}

bool entry_admits(const ResolvedEntry& entry, const std::string& window, const std::string& webview,
                  const Origin& origin) {
  if (!context_matches(entry.context, origin)) return false;
  // Web view patterns are tried first; either kind of label may grant.
  return any_matches(entry.webviews, webview) || any_matches(entry.windows, window);
}

void append(std::vector<ScopeValue>& to, const std::vector<ScopeValue>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

bool context_matches(const ExecutionContext& context, const Origin& origin) {
  if (context.kind == ExecutionContext::Kind::Local) return origin.is_local();
  // Remote patterns are whole-address globs; a local page never matches one.
  return !origin.is_local() && glob_match(context.url_pattern, origin.url);
}

std::optional<std::vector<ResolvedEntry>> Authority::resolve_access(const std::string& key,
                                                                    const std::string& window,
                                                                    const std::string& webview,
                                                                    const Origin& origin) const {
  // A denial is tested against the origin only, not the window or web view label, and it wins over
  // any grant: one matching entry refuses the command in all windows for that origin.
  if (auto denied = resolved_.denied.find(key); denied != resolved_.denied.end()) {
    for (const auto& entry : denied->second)
      if (context_matches(entry.context, origin)) return std::nullopt;
  }
  auto allowed = resolved_.allowed.find(key);
  if (allowed == resolved_.allowed.end()) return std::nullopt;
  std::vector<ResolvedEntry> kept;
  // Keeps all fitting entries instead of stopping at the first, because each may carry a scope of
  // its own.
  for (const auto& entry : allowed->second)
    if (entry_admits(entry, window, webview, origin)) kept.push_back(entry);
  if (kept.empty()) return std::nullopt;
  return kept;
}

ScopeLists Authority::global_scope(const std::string& plugin) const {
  auto it = resolved_.global_scopes.find(plugin);
  return it == resolved_.global_scopes.end() ? ScopeLists{} : it->second;
}

ScopeLists Authority::command_scopes(const std::vector<ResolvedEntry>& entries) const {
  ScopeLists out;
  for (const auto& entry : entries) {
    // An entry without a scope id, or with an unknown one, adds nothing, so both lists can come
    // back empty for a granted command.
    if (!entry.scope_id) continue;
    auto it = resolved_.command_scopes.find(*entry.scope_id);
    if (it == resolved_.command_scopes.end()) continue;
    append(out.allow, it->second.allow);
    append(out.deny, it->second.deny);
  }
  return out;
}

}  // namespace husk
