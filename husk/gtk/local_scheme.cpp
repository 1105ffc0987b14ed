#include "husk/gtk/hooks.hpp"

namespace husk::detail {

// Placeholder until the local page bundle lands.
void register_local_scheme(AppShared&, WebKitWebContext*) {}

}  // namespace husk::detail
