#pragma once
// The shell's own command groups, registered as plugins in front of the
// program's. Whether a page may call them is the gate's business; here they
// only do their work. Commands a group does not carry answer "not found".
namespace husk {
class AppHost;
}

namespace husk::gtk {

void register_builtin_groups(AppHost& app);

}  // namespace husk::gtk
