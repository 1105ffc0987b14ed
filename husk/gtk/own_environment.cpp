/*
 * Records the name of each variable it sets, so that programs started later lose exactly those and
 * keep the user's own.
 */
#include "husk/gtk/own_environment.hpp"

#include <string>
#include <vector>

namespace husk::gtk {
namespace {

// Written before the main loop starts, read on the main thread after.
std::vector<std::string>& set_here() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

void set_own_variable(const char* name, const char* value) {
  // A variable set to an empty string counts as set.
  if (g_getenv(name)) return;
  if (g_setenv(name, value, FALSE)) set_here().emplace_back(name);
}

void keep_own_variables_out(GAppLaunchContext* context) {
  if (!context) return;
  for (const auto& name : set_here()) g_app_launch_context_unsetenv(context, name.c_str());
}

GStrv environment_without_own_variables() {
  GStrv environment = g_get_environ();
  // g_environ_unsetenv consumes the array passed in, so its result must replace the pointer.
  for (const auto& name : set_here()) environment = g_environ_unsetenv(environment, name.c_str());
  return environment;
}

}  // namespace husk::gtk
