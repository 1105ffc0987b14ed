#pragma once
// The backend's debug lines go through GLib's g_debug() in the program's log
// domain (G_LOG_DOMAIN, set by the build): shown with G_MESSAGES_DEBUG.
#include <glib.h>

#include <string>

#include "husk/core/debug_log.hpp"

namespace husk::gtk {

// The reason a GLib call gave for failing, for a text or a debug line.
inline std::string error_text(const GError* error) {
  return error ? error->message : "unknown error";
}

}  // namespace husk::gtk
