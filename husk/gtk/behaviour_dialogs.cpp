// The page's blocking dialogs have no panel here: a desktop client for one
// site has nothing useful to say in a browser-style message box, and a box
// that blocks the page would freeze the site's own scripts behind it.
#include "husk/gtk/behaviour.hpp"

namespace husk::detail {
namespace {

gboolean answer_without_showing(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      break;  // returns at once
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // No text set: the page's prompt() answers null, as when cancelled.
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      // Nobody is asked whether to leave, so the navigation goes ahead.
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
  }
  return TRUE;
}

// window.print() from any frame prints nothing: the page's print command is
// refused to the site, and the engine's own print dialog would bypass that.
gboolean refuse_print(WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }

}  // namespace

void install_silent_dialogs(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(answer_without_showing), nullptr);
  g_signal_connect(view, "print", G_CALLBACK(refuse_print), nullptr);
}

}  // namespace husk::detail
