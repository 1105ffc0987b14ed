#include "husk/gtk/page_dialogs.hpp"

namespace husk::gtk {

void answer_without_showing(WebKitScriptDialog* dialog) {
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
}

}  // namespace husk::gtk
