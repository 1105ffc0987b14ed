#pragma once
// The window's drag-and-drop events, as the shell reports them: one debug
// line each in the log domain "husk". The program does not listen to them
// and the service's pages may not, so their one reader in practice is
// whoever runs the program with G_MESSAGES_DEBUG=husk to see what a drag
// carried.
#include <string>
#include <vector>

namespace husk::gtk {

enum class DragDropKind { Entered, Over, Dropped, Left };

// Positions are from the view's top-left corner.
struct DragDropEvent {
  DragDropKind kind;
  std::vector<std::string> paths;
  double x = 0;
  double y = 0;
};

void log_drag_drop(const std::string& window_label, const DragDropEvent& event);

}  // namespace husk::gtk
