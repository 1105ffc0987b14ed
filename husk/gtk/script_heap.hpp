// How much a page's script heap may allocate between two of the engine's
// collections, for the web processes this program starts.
#pragma once

namespace husk::gtk {

// Sets the engine's minimum for it; call before the first web view. A value
// the user has set stays theirs; programs the shell starts do not inherit
// ours (own_environment.hpp).
void pace_page_heap_collections();

}  // namespace husk::gtk
