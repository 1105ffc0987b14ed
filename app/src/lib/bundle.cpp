#include <span>

#include "husk/core/assets.hpp"
#include "lib/access.hpp"

namespace zelt {

// Generated at build time from src/ (see app/CMakeLists.txt).
extern const std::span<const husk::EmbeddedAsset> local_assets;

std::shared_ptr<const husk::AssetBundle> local_bundle() {
  return std::make_shared<const husk::AssetBundle>(local_assets);
}

}  // namespace zelt
