#pragma once
// The name page script calls a plugin's command by,
// "plugin:<plugin>|<command>". The access list files its grants under that
// name and the gate reads the plugin back out of it, so both go through this
// pair: a grant is only ever found under the name a request arrives with.
#include <string>
#include <string_view>

namespace husk {

struct CommandName {
  bool is_plugin = false;
  std::string plugin;   // plugin commands only
  std::string command;  // the command name after the bar; empty when there is none
};

// The name `plugin`'s `command` is called by.
std::string plugin_command_key(std::string_view plugin, std::string_view command);

// "plugin:<name>|<command>[|...]" is a plugin command (pieces after a second
// bar are ignored); every other name is an application command.
CommandName parse_command_name(const std::string& name);

}  // namespace husk
