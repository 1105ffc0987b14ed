#pragma once
// The page's full screen. The engine takes the window to full screen when
// the page asks (on the user's gesture only) and back when it leaves; the
// shell tells the user how to leave, and sees that the window does follow
// the page back out.
#include <chrono>

namespace husk {

// How long the hint that says how to leave full screen stays over the page:
// long enough to be read, short enough not to hide the page for long.
inline constexpr std::chrono::seconds kFullScreenHintShown{4};

// Whose the window's full screen is. A page that leaves full screen before
// the window has got there (Escape pressed at once) leaves the window's
// request on its way: on Wayland the window then arrives in full screen
// after the engine's step back, which it did not notice, and would stay
// there with nothing on the page to leave by. Told what happens, this says
// when the shell must take the window back out itself.
class PageFullScreen {
 public:
  void page_entered();
  void page_left();
  // The user toggled full screen (the menu, F11): the state is theirs.
  void user_toggled();
  // The window's full screen changed; true when the shell must leave it.
  bool window_changed(bool full_screen);

 private:
  enum class State {
    Window,   // the window's state is the user's
    Page,     // the page has it, or the window is on its way there
    Leaving,  // the page has left; the window is not yet seen out
  };
  State state_ = State::Window;
};

}  // namespace husk
