#pragma once
// The engine's own context menu, minus what cannot work in this window:
// entries that open a new window (refused here) or save a download (never
// started here) would be offered and then silently do nothing, and the
// inspector is not part of the program.
#include <webkit/webkit.h>

namespace husk::gtk {

// Takes the unworkable entries out of the engine's menu; false when nothing
// is left to show.
bool filter_context_menu(WebKitContextMenu* menu);

}  // namespace husk::gtk
