#pragma once
// How the process ends when it cannot go on: a start-up step failed, or the
// program was put together wrong.
#include <functional>
#include <string_view>

namespace husk {

// Writes `text` and a newline on standard error, runs `before_exit` (a
// backend takes its windows down there), flushes every output stream and
// ends the process with status 101. The text goes out first so that it is
// there even if taking things down goes wrong. No destructors run: other
// threads of the program may still be using what they would destroy.
[[noreturn]] void stop_process(std::string_view text,
                               const std::function<void()>& before_exit = {});

}  // namespace husk
