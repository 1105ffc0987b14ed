/*
 * Combines the built-in permission manifests with one grant, tied to the main window's label, into
 * a shared, read-only authority.
 */
#include "lib/access.hpp"

#include "husk/core/access_manifests.hpp"
#include "husk/core/acl_grant.hpp"
#include "lib/main_window.hpp"

namespace zelt {

husk::Result<std::shared_ptr<const husk::Authority>> access_authority() {
  husk::PermissionManifests manifests = husk::builtin_access_manifests();
  const husk::Grant grant{
      {kMainWindow}, {}, {husk::ExecutionContext::local()}, {"core:default", "opener:default"}};
  // Resolving needs the manifests intact, so it must come before they are moved into the
  // authority.
  auto resolved = husk::resolve_grants(manifests, {grant});
  if (!resolved) return husk::Failure{"access list: " + resolved.error()};
  return std::make_shared<const husk::Authority>(std::move(manifests), *std::move(resolved));
}

}  // namespace zelt
