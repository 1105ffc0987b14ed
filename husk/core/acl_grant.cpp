/*
 * Resolves grants into the tables of allowed and denied commands and their scopes. For each grant,
 * a fresh Expander flattens the named permissions and sets into a list, and one Resolver shared by
 * all grants files each listed permission under its command keys. The list points into the
 * caller's manifests, which must therefore stay unchanged while this runs. The first name that
 * cannot be resolved ends the whole run with its reason, and no partial tables are returned.
 */
#include "husk/core/acl_grant.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "husk/core/command_key.hpp"

namespace husk {
namespace {

constexpr std::string_view kCorePrefix = "core:";

struct Ref {
  std::string manifest;
  std::string identifier;
};

// "a:b:c" names identifier "c" of manifest "a:b"; a bare name stays in `own`.
Ref split_reference(const std::string& text, const std::string& own) {
  // The last colon splits, because manifest keys may hold colons themselves:
  // "core:window:allow-close" gives "core:window" and "allow-close".
  auto colon = text.rfind(':');
  if (colon == std::string::npos) return {own, text};
  return {text.substr(0, colon), text.substr(colon + 1)};
}

using Collected = std::vector<std::pair<std::string, const Permission*>>;

class Expander {
 public:
  explicit Expander(const PermissionManifests& manifests) : manifests_(manifests) {}

  // Adds every permission that `ref` names, directly or through sets.
  Status expand(const Ref& ref, Collected& out) {
    auto m = manifests_.find(ref.manifest);
    if (m == manifests_.end())
      return Failure{"unknown permission manifest \"" + ref.manifest + "\""};
    const PermissionManifest& manifest = m->second;
    const std::string id = ref.manifest + ":" + ref.identifier;
    // Sets are looked up before permissions, so a set hides a permission of the same identifier.
    if (const PermissionSet* set = find_set(manifest, ref.identifier)) {
      // A failed insert means this set is already open further up the recursion; without the check
      // a cycle would recurse without end.
      if (!open_sets_.insert(id).second)
        return Failure{"permission set \"" + id + "\" contains itself"};
      for (const auto& member : set->permissions)
        if (Status added = expand(split_reference(member, ref.manifest), out); !added) return added;
      // Closed again, so that two sets may both include a third one without that counting as a
      // cycle.
      open_sets_.erase(id);
      return {};
    }
    auto p = manifest.permissions.find(ref.identifier);
    if (p == manifest.permissions.end()) return Failure{"unknown permission \"" + id + "\""};
    // A permission reached by several routes is listed once, at its first place.
    if (seen_.insert(id).second) out.emplace_back(ref.manifest, &p->second);
    return {};
  }

 private:
  static const PermissionSet* find_set(const PermissionManifest& manifest, const std::string& id) {
    // Without a default set, "default" is looked up like any other set name.
    if (id == "default" && manifest.default_set) return &*manifest.default_set;
    auto it = manifest.permission_sets.find(id);
    return it == manifest.permission_sets.end() ? nullptr : &it->second;
  }

  const PermissionManifests& manifests_;
  std::set<std::string> open_sets_;  // sets being expanded: a repeat is a cycle
  std::set<std::string> seen_;       // permissions already collected
};

void add_entry(std::map<std::string, std::vector<ResolvedEntry>>& table, const std::string& key,
               const ResolvedEntry& entry) {
  auto& list = table[key];
  if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
}

// A list that is present but empty still counts as a scope.
bool has_scope(const Permission& p) { return p.scope.allow || p.scope.deny; }

ScopeLists lists_of(const PermissionScope& scope) {
  return {scope.allow.value_or(std::vector<ScopeValue>{}),
          scope.deny.value_or(std::vector<ScopeValue>{})};
}

class Resolver {
 public:
  explicit Resolver(ResolvedAccess& out) : out_(out) {}

  void add(const Grant& grant, const std::string& manifest_key, const Permission& permission) {
    std::optional<std::uint64_t> scope_id;
    const bool has_commands =
        !permission.commands_allow.empty() || !permission.commands_deny.empty();
    if (has_scope(permission)) {
      if (has_commands) {
        // Ids count up from 0 across all grants; every entry made from this permission below
        // carries the same id, which leads back to its lists.
        scope_id = next_scope_id_++;
        out_.command_scopes[*scope_id] = lists_of(permission.scope);
      } else {
        // A scope without commands applies to every command of its plugin.
        auto& global = out_.global_scopes[plugin_of(manifest_key)];
        ScopeLists lists = lists_of(permission.scope);
        // Appended rather than assigned, since several permissions may add to the same plugin's
        // scope.
        global.allow.insert(global.allow.end(), lists.allow.begin(), lists.allow.end());
        global.deny.insert(global.deny.end(), lists.deny.begin(), lists.deny.end());
      }
    }
    for (const auto& context : grant.contexts) {
      ResolvedEntry entry{scope_id, grant.windows, grant.webviews, context};
      for (const auto& c : permission.commands_allow)
        add_entry(out_.allowed, command_key(manifest_key, c), entry);
      for (const auto& c : permission.commands_deny)
        add_entry(out_.denied, command_key(manifest_key, c), entry);
    }
  }

 private:
  ResolvedAccess& out_;
  std::uint64_t next_scope_id_ = 0;
};

}  // namespace

std::string plugin_of(const std::string& manifest_key) {
  if (manifest_key.compare(0, kCorePrefix.size(), kCorePrefix) == 0)
    return manifest_key.substr(kCorePrefix.size());
  return manifest_key;
}

std::string command_key(const std::string& manifest_key, const std::string& command) {
  if (manifest_key == kAppManifestKey) return command;
  return plugin_command_key(plugin_of(manifest_key), command);
}

Result<ResolvedAccess> resolve_grants(const PermissionManifests& manifests,
                                      const std::vector<Grant>& grants) {
  ResolvedAccess out;
  out.has_app_manifest = manifests.count(kAppManifestKey) > 0;
  Resolver resolver(out);
  for (const auto& grant : grants) {
    // Duplicates are dropped within one grant only: a second grant of the same permission needs
    // entries for its own windows and contexts.
    Expander expander(manifests);
    Collected permissions;
    for (const auto& name : grant.permissions) {
      // A grant has no manifest of its own to fall back on, so a bare name is an error here, while
      // inside a set it means the set's manifest.
      if (name.find(':') == std::string::npos)
        return Failure{"permission \"" + name + "\" names no manifest"};
      if (Status added = expander.expand(split_reference(name, {}), permissions); !added)
        return Failure{added.error()};
    }
    for (const auto& [manifest_key, permission] : permissions)
      resolver.add(grant, manifest_key, *permission);
  }
  return out;
}

}  // namespace husk
