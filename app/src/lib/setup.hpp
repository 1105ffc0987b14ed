#pragma once
#include "husk/core/app.hpp"
#include "husk/core/result.hpp"

namespace zelt {

// The one-shot setup hook: finds the main window and starts the
// re-injection loop. On failure, the reason is the text to stop with.
husk::Status setup(husk::App& app);

}  // namespace zelt
