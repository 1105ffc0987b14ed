#pragma once
#include <functional>

#include "husk/core/manifest.hpp"
#include "husk/core/result.hpp"

namespace zelt {

// Starts the program: builds the manifest, configures the shell and hands
// the main thread to its event loop. Does not return in normal operation.
void run();

// Runs `generate` on a thread of its own with an 8 MiB stack and returns
// its manifest. A failure, whether an error text or an exception, stops the
// process with status 101 after the thread's reason line and the stop text.
using ManifestGenerator = std::function<husk::Result<husk::Manifest>()>;
husk::Manifest build_manifest(const ManifestGenerator& generate);

}  // namespace zelt
