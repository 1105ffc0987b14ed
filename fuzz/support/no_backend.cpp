// The fuzz build links the portable core only, without the GTK backend that
// defines the App. open_in_browser.cpp also holds the handler that finds the
// opener through the App and the service's pages through the build; the
// fuzz targets call handle_open_in_browser with an opener and a site of
// their own instead, so these are never reached. Its dropped
// failures do reach debug_log, which has nowhere to go here: a fuzz run
// reads no debug output.
#include <cstdlib>
#include <string_view>

#include "husk/core/app.hpp"
#include "husk/core/debug_log.hpp"
#include "lib/service_site.hpp"

namespace husk {

const Manifest& App::manifest() const { std::abort(); }
std::shared_ptr<void> App::state_any(std::type_index) const { std::abort(); }
void debug_log(std::string_view) {}

}  // namespace husk

namespace zelt {

const husk::ServiceSite& service_site() { std::abort(); }

}  // namespace zelt
