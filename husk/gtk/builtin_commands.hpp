#pragma once
// The shell's own command groups, as plugins dispatched in front of the
// program's. Whether a page may call them is the gate's business; here they
// only do their work. Commands a group does not carry answer "not found".
#include <vector>

#include "husk/core/app.hpp"

namespace husk {
class AppHost;
}

namespace husk::gtk {

// The groups, answering for `app`, which must outlive them.
std::vector<Plugin> builtin_groups(AppHost& app);

}  // namespace husk::gtk
