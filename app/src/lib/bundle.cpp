#include "lib/access.hpp"

namespace zelt {

// Placeholder until the local page bundle lands.
std::shared_ptr<const husk::AssetBundle> local_bundle() { return nullptr; }

}  // namespace zelt
