#pragma once
// Turns grants (which windows, web views and pages get which permissions)
// into the resolved tables of an access list.
#include <string>
#include <vector>

#include "husk/core/acl.hpp"
#include "husk/core/result.hpp"

namespace husk {

// The manifest key of the application's own commands. Their command keys are
// the bare command names; every other manifest's commands are plugin keys.
inline constexpr const char* kAppManifestKey = "__app-acl__";

struct Grant {
  std::vector<std::string> windows;        // glob patterns over window labels
  std::vector<std::string> webviews;       // glob patterns over web view labels
  std::vector<ExecutionContext> contexts;  // local pages and/or remote patterns
  // "<manifest key>:<identifier>", a permission or a permission set.
  std::vector<std::string> permissions;
};

// The command key of a manifest's command: the plugin command's name
// (plugin_command_key), where a "core:<group>" manifest is plugin <group>.
std::string command_key(const std::string& manifest_key, const std::string& command);
// The plugin name a manifest stands for ("core:window" -> "window").
std::string plugin_of(const std::string& manifest_key);

// The resolved tables, or the reason a grant cannot be resolved (an unknown
// manifest or identifier, a set that contains itself).
Result<ResolvedAccess> resolve_grants(const PermissionManifests& manifests,
                                      const std::vector<Grant>& grants);

}  // namespace husk
