/*
 * Turns the environment values into one phrase in two steps: the backend setting becomes a list of
 * distinct names, then each name becomes a description and the pieces are joined. It reads only
 * the DisplayEnvironment it is given and opens no display.
 */
#include "husk/core/display_attempts.hpp"

#include <sstream>
#include <vector>

namespace husk {
namespace {

// Each name keeps its first place: "x11,*,wayland" gives x11, then wayland from the star, and the
// last name is dropped as a repeat.
std::vector<std::string> backends_tried(const std::optional<std::string>& gdk_backend) {
  const std::vector<std::string> any = {"wayland", "x11"};
  if (!gdk_backend || gdk_backend->empty()) return any;
  std::vector<std::string> out;
  auto add = [&out](const std::string& name) {
    for (const auto& seen : out)
      if (seen == name) return;
    out.push_back(name);
  };
  std::stringstream list(*gdk_backend);
  for (std::string name; std::getline(list, name, ',');) {
    if (name == "*")
      for (const auto& each : any) add(each);
    else if (!name.empty())
      add(name);
  }
  // A list of nothing but commas names no backend and counts as unset.
  return out.empty() ? any : out;
}

// libwayland's rule: WAYLAND_DISPLAY or "wayland-0", taken as it is when it
// is a path and inside XDG_RUNTIME_DIR otherwise.
std::string wayland_attempt(const DisplayEnvironment& env) {
  const std::string name = env.wayland_display.value_or("wayland-0");
  std::string text = "the Wayland socket ";
  if (!name.empty() && name[0] == '/')
    text += name;
  else if (env.xdg_runtime_dir)
    text += *env.xdg_runtime_dir + "/" + name;
  else
    text += name + " (XDG_RUNTIME_DIR unset)";
  if (!env.wayland_display) text += " (WAYLAND_DISPLAY unset)";
  return text;
}

std::string x11_attempt(const DisplayEnvironment& env) {
  return "the X display " + (env.display ? *env.display : std::string("(DISPLAY unset)"));
}

}  // namespace

std::string describe_display_attempts(const DisplayEnvironment& env) {
  std::vector<std::string> attempts;
  for (const auto& backend : backends_tried(env.gdk_backend)) {
    if (backend == "wayland")
      attempts.push_back(wayland_attempt(env));
    else if (backend == "x11")
      attempts.push_back(x11_attempt(env));
    else
      attempts.push_back("the " + backend + " backend");
  }
  std::string text;
  for (std::size_t i = 0; i < attempts.size(); ++i) {
    // Three attempts read "a, b and c"; two read "a and b".
    if (i > 0) text += i + 1 == attempts.size() ? " and " : ", ";
    text += attempts[i];
  }
  return text;
}

}  // namespace husk
