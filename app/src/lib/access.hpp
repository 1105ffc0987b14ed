#pragma once
#include <memory>

#include "husk/core/manifest.hpp"

namespace zelt {

// The command authority built from this program's access grant.
std::shared_ptr<const husk::Authority> access_authority();

// The local page bundle compiled from src/.
std::shared_ptr<const husk::AssetBundle> local_bundle();

}  // namespace zelt
