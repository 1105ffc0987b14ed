#pragma once
// The page's blocking dialogs have no panel here: a desktop client for one
// site has nothing useful to say in a browser-style message box, and a box
// that blocks the page would freeze the site's own scripts behind it.
#include <webkit/webkit.h>

namespace husk::gtk {

// Answers at once without showing anything: alert returns, confirm answers
// false, prompt answers null, and leaving a page that asks first goes ahead.
void answer_without_showing(WebKitScriptDialog* dialog);

}  // namespace husk::gtk
