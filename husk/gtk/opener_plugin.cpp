// The plugin "opener": page script reaches the system opener through its
// commands, within the opener's URL scope.
#include "husk/core/opener_commands.hpp"
#include "husk/embedded.hpp"
#include "husk/gtk/opener_linux.hpp"

namespace husk {

Plugin opener_plugin(OpenerOptions options) {
  Plugin plugin;
  plugin.name = "opener";
  // Links meant for a new window go to the system opener instead.
  if (options.open_links) plugin.page_script = std::string(js::open_links);
  plugin.initialise = [](App& app) { app.manage<Opener>(std::make_shared<gtk::SystemOpener>()); };
  plugin.handle = [](Invoke& invoke, const std::string& command) {
    auto opener = invoke.app ? invoke.app->state<Opener>() : nullptr;
    if (!opener) return false;
    const ScopeLists scope = opener_scope(invoke.app->manifest().authority.get(), invoke.acl);
    return handle_opener_command(invoke, command, *opener, scope);
  };
  return plugin;
}

}  // namespace husk
