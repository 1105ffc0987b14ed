#pragma once
#include <memory>

#include "husk/core/acl.hpp"
#include "husk/core/result.hpp"

namespace zelt {

// The command authority built from this program's access grant: the main
// window, local pages only, the default sets of "core" and "opener". The
// error is the reason the grant did not resolve.
husk::Result<std::shared_ptr<const husk::Authority>> access_authority();

}  // namespace zelt
