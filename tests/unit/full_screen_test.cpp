// When the shell takes the window out of a full screen the page has left.
#include <gtest/gtest.h>

#include <vector>

#include "husk/core/full_screen.hpp"

namespace {

enum class Event { PageEntered, PageLeft, UserToggled, WindowFull, WindowOut };

struct Step {
  Event event;
  bool take_out = false;  // for the window's changes: the shell must leave full screen
};

void run(husk::PageFullScreen& state, const Step& step, const char* what, int at) {
  switch (step.event) {
    case Event::PageEntered:
      state.page_entered();
      return;
    case Event::PageLeft:
      state.page_left();
      return;
    case Event::UserToggled:
      state.user_toggled();
      return;
    case Event::WindowFull:
    case Event::WindowOut:
      EXPECT_EQ(state.window_changed(step.event == Event::WindowFull), step.take_out)
          << what << ", step " << at;
      return;
  }
}

TEST(PageFullScreen, TheWindowFollowsThePageOut) {
  using E = Event;
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"in and out, in order", {{E::PageEntered}, {E::WindowFull}, {E::PageLeft}, {E::WindowOut}}},
      {"the window arrives after the page has left",
       {{E::PageEntered}, {E::PageLeft}, {E::WindowFull, true}, {E::WindowOut}}},
      {"once out, a later full screen is the user's",
       {{E::PageEntered}, {E::PageLeft}, {E::WindowFull, true}, {E::WindowOut}, {E::WindowFull}}},
      {"the page in again before the window arrived",
       {{E::PageEntered}, {E::PageLeft}, {E::PageEntered}, {E::WindowFull}}},
      {"the user's own full screen",
       {{E::UserToggled}, {E::WindowFull}, {E::UserToggled}, {E::WindowOut}}},
      {"the page never got the window: the user's toggle is theirs",
       {{E::PageEntered}, {E::PageLeft}, {E::UserToggled}, {E::WindowFull}}},
      {"a window full screen before the page left it and since",
       {{E::WindowFull}, {E::PageEntered}, {E::PageLeft}, {E::WindowOut}, {E::WindowFull}}},
      {"the page leaving without having entered", {{E::PageLeft}, {E::WindowFull}}},
  };
  for (const auto& c : cases) {
    husk::PageFullScreen state;
    for (std::size_t i = 0; i < c.steps.size(); ++i)
      run(state, c.steps[i], c.what, static_cast<int>(i));
  }
}

}  // namespace
