/*
 * Wraps the embedded assets in a newly allocated, shared, read-only bundle.
 */
#include "lib/bundle.hpp"

#include "zelt/embedded.hpp"

namespace zelt {

std::shared_ptr<const husk::AssetBundle> local_bundle() {
  return std::make_shared<const husk::AssetBundle>(local_assets);
}

}  // namespace zelt
