#include "lib/access.hpp"

#include "husk/core/access_manifests.hpp"
#include "husk/core/acl_grant.hpp"

namespace zelt {

std::variant<std::shared_ptr<const husk::Authority>, std::string> access_authority() {
  husk::PermissionManifests manifests = husk::builtin_access_manifests();
  const husk::Grant grant{{"main"}, {}, {husk::ExecutionContext::local()},
                          {"core:default", "opener:default"}};
  auto resolved = husk::resolve_grants(manifests, {grant});
  if (auto* error = std::get_if<std::string>(&resolved)) return "access list: " + *error;
  return std::make_shared<const husk::Authority>(std::move(manifests),
                                                 std::move(std::get<husk::ResolvedAccess>(resolved)));
}

}  // namespace zelt
