#pragma once
#include <memory>
#include <string>
#include <variant>

#include "husk/core/acl.hpp"
#include "husk/core/manifest.hpp"

namespace zelt {

// The command authority built from this program's access grant: the window
// `main`, local pages only, the default sets of "core" and "opener". The
// error is the reason the grant did not resolve.
std::variant<std::shared_ptr<const husk::Authority>, std::string> access_authority();

// The local page bundle compiled from src/.
std::shared_ptr<const husk::AssetBundle> local_bundle();

}  // namespace zelt
