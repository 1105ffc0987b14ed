#pragma once
// The page keeps its scale: zoom keys are off for this program, and a page
// that grows by accident (a stray Ctrl+wheel, a pinch on the touchpad) with
// no menu item to undo it would leave the user stuck. Ctrl+wheel is still
// the page's wheel event (with ctrlKey set, as in any browser); only the
// view's zoom reaction to it is undone.
#include <webkit/webkit.h>

namespace husk::gtk {

// Whatever changed the zoom level (the engine's own handling, a future
// built-in), the view goes straight back to its natural size.
void hold_zoom_level(WebKitWebView* view);

// A pinch (touchpad or touch screen) is claimed before the view's own zoom
// gesture can see it, so the view never scales its page.
void claim_pinches(WebKitWebView* view);

}  // namespace husk::gtk
