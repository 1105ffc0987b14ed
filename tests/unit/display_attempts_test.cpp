// The stop text's account of where the toolkit looked for a display.
#include <gtest/gtest.h>

#include "husk/core/display_attempts.hpp"

namespace {

using husk::DisplayEnvironment;

// Compares whole sentences, so the joining words count as much as the names: two attempts are
// joined by "and", three read "a, b and c". An unset variable is mentioned only beside an attempt
// that depends on it.
TEST(DisplayAttempts, NamesWhatWasTriedAndTheVariableBehindIt) {
  struct Case {
    const char* what;
    // Filled by position: GDK_BACKEND, WAYLAND_DISPLAY, XDG_RUNTIME_DIR, then DISPLAY. A nullopt
    // is an unset variable.
    DisplayEnvironment env;
    const char* expected;
  };
  // The name wayland-7 is joined to /run/user/1000, while /tmp/sock stands as it is and needs no
  // runtime folder, so the unset folder goes unmentioned there. With "x11,*" the star adds only
  // Wayland, because X11 has already had its turn.
  const Case cases[] = {
      {"nothing set",
       {},
       "the Wayland socket wayland-0 (XDG_RUNTIME_DIR unset) (WAYLAND_DISPLAY unset) and "
       "the X display (DISPLAY unset)"},
      {"the default socket in the runtime folder, an X display",
       {std::nullopt, std::nullopt, "/run/user/1000", ":5"},
       "the Wayland socket /run/user/1000/wayland-0 (WAYLAND_DISPLAY unset) and the X display :5"},
      {"a named socket",
       {std::nullopt, "wayland-7", "/run/user/1000", std::nullopt},
       "the Wayland socket /run/user/1000/wayland-7 and the X display (DISPLAY unset)"},
      {"a socket given as a path",
       {std::nullopt, "/tmp/sock", std::nullopt, ":0"},
       "the Wayland socket /tmp/sock and the X display :0"},
      {"GDK_BACKEND picks X11 alone",
       {"x11", "wayland-1", "/run/user/1", ":3"},
       "the X display :3"},
      {"GDK_BACKEND's order is kept",
       {"x11,wayland", "wayland-1", "/r", ":3"},
       "the X display :3 and the Wayland socket /r/wayland-1"},
      {"a star stands for the others, each tried once",
       {"x11,*", "w", "/r", ":1"},
       "the X display :1 and the Wayland socket /r/w"},
      {"an unknown backend is named as given",
       {"broadway,x11", std::nullopt, "/r", ":1"},
       "the broadway backend and the X display :1"},
      {"three make a list",
       {"wayland,broadway,x11", "w", "/r", ":1"},
       "the Wayland socket /r/w, the broadway backend and the X display :1"},
      {"an empty GDK_BACKEND is no choice",
       {"", "w", "/r", ":1"},
       "the Wayland socket /r/w and the X display :1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(husk::describe_display_attempts(c.env), c.expected) << c.what;
}

}  // namespace
