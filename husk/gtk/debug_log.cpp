/*
 * Forwards core debug lines to GLib, passing the length explicitly because a string_view need not
 * end in a null character.
 */
#include "husk/gtk/debug_log.hpp"

namespace husk {

void debug_log(std::string_view line) {
  g_debug("%.*s", static_cast<int>(line.size()), line.data());
}

}  // namespace husk
