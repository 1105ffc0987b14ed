#pragma once
#include <memory>

#include "husk/core/acl.hpp"
#include "husk/core/manifest.hpp"
#include "husk/core/result.hpp"

namespace zelt {

// The command authority built from this program's access grant: the window
// `main`, local pages only, the default sets of "core" and "opener". The
// error is the reason the grant did not resolve.
husk::Result<std::shared_ptr<const husk::Authority>> access_authority();

// The local page bundle compiled from src/.
std::shared_ptr<const husk::AssetBundle> local_bundle();

}  // namespace zelt
