#pragma once
// TEMPORARY until the generated header lands.
#include <string_view>
namespace husk::js {
extern const std::string_view bridge;
extern const std::string_view bridge_world;
extern const std::string_view print;
extern const std::string_view drag_region;
extern const std::string_view mouse_navigation;
extern const std::string_view open_links;
}  // namespace husk::js
namespace husk::pages {
extern const std::string_view error;
}
