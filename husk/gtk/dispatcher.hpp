#pragma once
#include <functional>

namespace husk::gtk {

// Runs `work` on the main thread's event loop. Safe from any thread; on the
// main thread it still waits for the loop, so callers never re-enter.
void run_on_main(std::function<void()> work);

}  // namespace husk::gtk
