#pragma once
#include <string_view>

#include "husk/core/app.hpp"
#include "husk/core/result.hpp"

namespace zelt {

// Starts the detached thread that keeps `script` installed in whatever
// document `view` shows: it sleeps one second, hands a fresh copy of the
// script to the view, and repeats for the life of the process. `script`
// must outlive the process (compiled-in text). When the thread cannot be
// started, the reason is the text to stop with.
husk::Status start_reinjection(husk::Webview view, std::string_view script);

}  // namespace zelt
