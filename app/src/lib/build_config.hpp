#pragma once
// Values fixed when the program is built (see zelt_add_program).
#include <string_view>

namespace zelt::build {
extern const std::string_view home_url;       // the service's home page
extern const std::string_view parent_domain;  // cookie domain used by logout
extern const std::string_view app_id;         // the application id (top CMakeLists.txt)
extern const std::string_view version;        // the build's project version
}  // namespace zelt::build
