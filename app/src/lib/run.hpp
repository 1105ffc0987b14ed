#pragma once

namespace zelt {

// Starts the program: builds the manifest, configures the shell and hands
// the main thread to its event loop. Does not return in normal operation.
void run();

}  // namespace zelt
