#pragma once
#include "husk/core/manifest.hpp"
#include "husk/core/result.hpp"

namespace zelt {

// The program's manifest, built from the compiled-in values. The error is
// the reason a value failed to parse.
husk::Result<husk::Manifest> program_manifest();

}  // namespace zelt
