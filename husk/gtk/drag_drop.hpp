#pragma once
// Drags over the web view belong to the shell: they are reported as the
// window's drag-and-drop events (entered, over, dropped, left) and the page
// never sees them, so a file dropped by mistake is neither opened nor handed
// to the site. The drop is accepted as a copy; nothing else happens to it.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>
#include <vector>

namespace husk::gtk {

class DragDrop {
 public:
  // Takes every drag that enters `window`, which holds `view`. The events
  // name the window by `window_label`, which must outlive this object.
  DragDrop(const std::string& window_label, GtkWindow* window, WebKitWebView* view);
  ~DragDrop();
  DragDrop(const DragDrop&) = delete;
  DragDrop& operator=(const DragDrop&) = delete;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The window's drag-and-drop events, as the shell reports them (drag_events.cpp).
// Positions are from the view's top-left corner.
enum class DragDropKind { Entered, Over, Dropped, Left };
struct DragDropEvent {
  DragDropKind kind;
  std::vector<std::string> paths;
  double x = 0;
  double y = 0;
};
void report_drag_drop(const std::string& window_label, const DragDropEvent& event);

}  // namespace husk::gtk
