/*
 * Tracks whose full screen it is, so that a window arriving there after its page has left gets
 * sent back.
 */
#include "husk/core/full_screen.hpp"

namespace husk {

void PageFullScreen::page_entered() { state_ = State::Page; }

void PageFullScreen::page_left() {
  if (state_ == State::Page) state_ = State::Leaving;
}

void PageFullScreen::user_toggled() { state_ = State::Window; }

bool PageFullScreen::window_changed(bool full_screen) {
  if (state_ != State::Leaving) return false;
  if (!full_screen) state_ = State::Window;  // out, as the page is
  // On true the state stays Leaving, so a further report of full screen asks again until the
  // window is seen out.
  return full_screen;
}

}  // namespace husk
