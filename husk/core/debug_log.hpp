#pragma once
// Failures the program drops on purpose (an address that did not open, say)
// still leave a trace for whoever wants to know why: one debug line each,
// which nobody sees unless they ask the backend for its debug output.
#include <string_view>

namespace husk {

// One line, without its newline: what failed and why. Defined by the
// platform backend (husk/gtk: a debug message in the program's log domain).
void debug_log(std::string_view line);

}  // namespace husk
