// Settings this program hands its toolkit and its engine through the
// environment. The engine's processes inherit them, as they must; the
// programs the shell starts for the user must not: the user's browser may
// run the same toolkit and engine, and would draw or collect the way this
// program chose for itself.
#pragma once

#include <gio/gio.h>

namespace husk::gtk {

// Sets `name` to `value` for this process and its engine, unless the user
// has set it: a value of theirs is the last word. Call on the main thread
// before GTK starts (the toolkit and the engine read these once).
void set_own_variable(const char* name, const char* value);

// Takes every variable set here out of what a launch context hands on.
void keep_own_variables_out(GAppLaunchContext* context);

// This process's environment without the variables set here, for a program
// started directly; free with g_strfreev.
GStrv environment_without_own_variables();

}  // namespace husk::gtk
