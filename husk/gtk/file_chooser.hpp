#pragma once
// File inputs open the system's file chooser, modal to the window, so the
// user picks files while the page waits for them.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace husk::gtk {

// Shows the chooser for the page's request. The request is answered once:
// with the chosen files, or cancelled (the input keeps what it had) when the
// user cancels or the window goes while the chooser is open.
void run_file_chooser(GtkWindow* window, WebKitFileChooserRequest* request);

}  // namespace husk::gtk
