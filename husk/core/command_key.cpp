/*
 * Builds and splits plugin command names; for example, "plugin:fs|read|x" parses to plugin "fs"
 * and command "read".
 */
#include "husk/core/command_key.hpp"

namespace husk {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";
constexpr char kCommandBar = '|';

}  // namespace

std::string plugin_command_key(std::string_view plugin, std::string_view command) {
  std::string key(kPluginPrefix);
  key.append(plugin);
  key += kCommandBar;
  key.append(command);
  return key;
}

CommandName parse_command_name(const std::string& name) {
  if (name.compare(0, kPluginPrefix.size(), kPluginPrefix) != 0) return {false, {}, name};
  std::string rest = name.substr(kPluginPrefix.size());
  auto bar = rest.find(kCommandBar);
  if (bar == std::string::npos) return {true, rest, {}};
  std::string command = rest.substr(bar + 1);
  // Without a second bar, find returns npos and substr keeps the whole command.
  command = command.substr(0, command.find(kCommandBar));
  return {true, rest.substr(0, bar), command};
}

}  // namespace husk
