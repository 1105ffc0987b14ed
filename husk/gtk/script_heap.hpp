// How much a page's script heap may allocate between two of the engine's
// collections, for the web processes this program starts.
#pragma once

#include <gio/gio.h>

namespace husk::gtk {

// Sets the engine's minimum for it; call before the first web view. A value
// the user has set stays theirs.
void pace_page_heap_collections();

// Keeps that setting out of the environment of a program the shell starts
// (the user's default browser may run the same engine).
void keep_heap_pacing_to_ourselves(GAppLaunchContext* context);

}  // namespace husk::gtk
