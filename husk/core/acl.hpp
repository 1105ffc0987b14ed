#pragma once
// Access lists for plugin commands: the permission manifests a grant is made
// from, the tables resolved out of them, and the authority that answers
// "may this page in this window run this command?".
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace husk {

// A scope value: null, boolean, number, text, list or key-ordered map. The
// JSON type's default object is a std::map, so maps come out ordered by key.
using ScopeValue = nlohmann::json;

struct PermissionScope {
  std::optional<std::vector<ScopeValue>> allow;
  std::optional<std::vector<ScopeValue>> deny;
};

struct Permission {
  std::string identifier;
  std::optional<std::string> description;
  std::vector<std::string> commands_allow;  // bare command names of the manifest's plugin
  std::vector<std::string> commands_deny;
  PermissionScope scope;
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  // A bare identifier names a permission or set of the same manifest;
  // "<manifest key>:<identifier>" names one of another manifest.
  std::vector<std::string> permissions;
};

struct PermissionManifest {
  std::optional<PermissionSet> default_set;
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionSet> permission_sets;
  std::optional<nlohmann::json> global_scope_schema;  // carried, read by nothing
};

using PermissionManifests = std::map<std::string, PermissionManifest>;

// Where a grant applies: local pages, or remote pages whose address matches
// a pattern.
struct ExecutionContext {
  enum class Kind { Local, Remote } kind = Kind::Local;
  std::string url_pattern;  // Remote only

  static ExecutionContext local() { return {}; }
  static ExecutionContext remote(std::string pattern) { return {Kind::Remote, std::move(pattern)}; }
  bool operator==(const ExecutionContext&) const = default;
};

// One grant of one command.
struct ResolvedEntry {
  std::optional<std::uint64_t> scope_id;  // names an entry of the command scopes
  std::vector<std::string> windows;       // glob patterns over window labels
  std::vector<std::string> webviews;      // glob patterns over web view labels
  ExecutionContext context;
  bool operator==(const ResolvedEntry&) const = default;
};

struct ScopeLists {
  std::vector<ScopeValue> allow;
  std::vector<ScopeValue> deny;
  bool operator==(const ScopeLists&) const = default;
};

struct ResolvedAccess {
  std::map<std::string, std::vector<ResolvedEntry>> allowed;
  std::map<std::string, std::vector<ResolvedEntry>> denied;
  std::map<std::uint64_t, ScopeLists> command_scopes;
  std::map<std::string, ScopeLists> global_scopes;  // by plugin name
  bool has_app_manifest = false;  // an access list exists for application commands
};

// Where a request came from. Local pages are the shell's own (or the
// application's frontend); everything else is remote and carries its address.
struct Origin {
  enum class Kind { Local, Remote } kind = Kind::Remote;
  std::string url;

  static Origin local() { return {Kind::Local, {}}; }
  static Origin remote(std::string url) { return {Kind::Remote, std::move(url)}; }
  bool is_local() const { return kind == Kind::Local; }
};

// Built once at start-up and never changed, so it may be read from any thread.
class Authority {
 public:
  Authority(PermissionManifests manifests, ResolvedAccess resolved)
      : manifests_(std::move(manifests)), resolved_(std::move(resolved)) {}

  // Copies of the allowed entries that grant `key` to this window, web view
  // and origin, in table order; nothing when a deny entry applies or no
  // allowed entry does.
  std::optional<std::vector<ResolvedEntry>> resolve_access(const std::string& key,
                                                           const std::string& window,
                                                           const std::string& webview,
                                                           const Origin& origin) const;

  bool has_app_manifest() const { return resolved_.has_app_manifest; }
  // Empty lists when the plugin has no global scope.
  ScopeLists global_scope(const std::string& plugin) const;
  // The command scopes that the entries name, in entry order.
  ScopeLists command_scopes(const std::vector<ResolvedEntry>& entries) const;

  const PermissionManifests& manifests() const { return manifests_; }
  const ResolvedAccess& resolved() const { return resolved_; }

 private:
  PermissionManifests manifests_;
  ResolvedAccess resolved_;
};

// Whether an entry's context admits a request of this origin.
bool context_matches(const ExecutionContext& context, const Origin& origin);

}  // namespace husk
