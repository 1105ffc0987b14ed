#include "husk/gtk/hooks.hpp"

namespace husk::detail {

// Placeholder until the script bridge lands.
void register_builtin_groups(AppShared&) {}

}  // namespace husk::detail
