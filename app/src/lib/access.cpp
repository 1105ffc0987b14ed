#include "lib/access.hpp"

namespace zelt {

// Placeholder until the access list lands.
std::shared_ptr<const husk::Authority> access_authority() { return nullptr; }

}  // namespace zelt
