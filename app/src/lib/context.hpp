#pragma once
#include <string>
#include <variant>

#include "husk/core/manifest.hpp"

namespace zelt {

// Builds the application manifest from the compiled-in values. The error is
// the reason a value failed to parse.
std::variant<husk::Manifest, std::string> generate_context();

}  // namespace zelt
