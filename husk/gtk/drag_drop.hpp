#pragma once
// Drags over the web view belong to the shell: they are reported as the
// window's drag-and-drop events (entered, over, dropped, left) and the page
// never sees them, so a file dropped by mistake is neither opened nor handed
// to the site. The drop is accepted as a copy; nothing else happens to it.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>

#include "husk/gtk/gobject_ref.hpp"

namespace husk::gtk {

class DragDrop {
 public:
  // Takes every drag that enters `window`, which holds `view`; the events
  // name the window by `window_label` (drag_log.hpp).
  DragDrop(std::string window_label, GtkWindow* window, WebKitWebView* view);
  // Takes the shell's drop target off the window. A read of a drag's files
  // still under way ends without reporting anything. Main thread.
  ~DragDrop();
  DragDrop(const DragDrop&) = delete;
  DragDrop& operator=(const DragDrop&) = delete;

  struct State;

 private:
  std::shared_ptr<State> state_;  // reads of a drag's files hold it weakly
  WeakRef<GtkEventController> target_;
};

}  // namespace husk::gtk
