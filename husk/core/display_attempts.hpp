#pragma once
// What the toolkit tried when it found no display, told in the words of
// the environment that chose it: a user who sees the stop text learns which
// socket or display was looked for, and which variable named it.
#include <optional>
#include <string>

namespace husk {

// The environment values that decide where GTK looks for a display.
struct DisplayEnvironment {
  std::optional<std::string> gdk_backend;      // GDK_BACKEND: which backends, in order
  std::optional<std::string> wayland_display;  // WAYLAND_DISPLAY: the compositor's socket
  std::optional<std::string> xdg_runtime_dir;  // XDG_RUNTIME_DIR: where a relative socket lies
  std::optional<std::string> display;          // DISPLAY: the X server
};

// "the Wayland socket /run/user/1000/wayland-0 (WAYLAND_DISPLAY unset) and
// the X display :0": each backend GDK tries, in its order. Without
// GDK_BACKEND (or with "*" in it) that is Wayland, then X11; a backend this
// program does not know is named as it is given.
std::string describe_display_attempts(const DisplayEnvironment& env);

}  // namespace husk
