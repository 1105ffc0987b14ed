#pragma once
#include <optional>
#include <string>

#include "husk/core/app.hpp"

namespace zelt {

// The one-shot setup hook: finds the window `main` and starts the
// re-injection loop. Returns the text to stop with on failure.
std::optional<std::string> setup(husk::App& app);

}  // namespace zelt
