#pragma once
// The permission manifests of the shell's built-in command groups ("core"
// and "core:<group>") and of the opener plugin ("opener").
#include "husk/core/acl.hpp"

namespace husk {

PermissionManifests builtin_access_manifests();

}  // namespace husk
