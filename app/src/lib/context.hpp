#pragma once
#include "husk/core/manifest.hpp"
#include "husk/core/result.hpp"

namespace zelt {

// Builds the application manifest from the compiled-in values. The error is
// the reason a value failed to parse.
husk::Result<husk::Manifest> generate_context();

}  // namespace zelt
