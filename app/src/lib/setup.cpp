#include "lib/setup.hpp"

namespace zelt {

// Placeholder until the re-injection loop lands.
std::optional<std::string> setup(husk::App&) { return std::nullopt; }

}  // namespace zelt
