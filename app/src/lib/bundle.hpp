#pragma once
#include <memory>

#include "husk/core/assets.hpp"

namespace zelt {

// The local page bundle compiled from src/ (or the folder a test build names).
std::shared_ptr<const husk::AssetBundle> local_bundle();

}  // namespace zelt
