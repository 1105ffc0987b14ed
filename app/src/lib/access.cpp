#include "lib/access.hpp"

namespace zelt {

// Placeholders until the access list and the local page bundle land.
std::shared_ptr<const husk::Authority> access_authority() { return nullptr; }
std::shared_ptr<const husk::AssetBundle> local_bundle() { return nullptr; }

}  // namespace zelt
