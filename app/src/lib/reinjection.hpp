#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "husk/core/app.hpp"

namespace zelt {

// Starts the detached thread that keeps `script` installed in whatever
// document `view` shows: it sleeps one second, hands a fresh copy of the
// script to the view, and repeats for the life of the process. `script`
// must outlive the process (compiled-in text). Returns the text to stop
// with when the thread cannot be started.
std::optional<std::string> start_reinjection(husk::Webview view, std::string_view script);

}  // namespace zelt
