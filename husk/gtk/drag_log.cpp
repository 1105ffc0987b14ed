/*
 * Writes one debug line per event, made of the window's label, an event name and a JSON body whose
 * fields depend on the kind; for Left the body is null.
 */
#include "husk/gtk/drag_log.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

namespace husk::gtk {
namespace {

const char* event_name(DragDropKind kind) {
  switch (kind) {
    case DragDropKind::Entered:
      return "husk://drag-enter";
    case DragDropKind::Over:
      return "husk://drag-over";
    case DragDropKind::Dropped:
      return "husk://drag-drop";
    case DragDropKind::Left:
      return "husk://drag-leave";
  }
  return "";
}

nlohmann::json payload(const DragDropEvent& event) {
  if (event.kind == DragDropKind::Left) return nullptr;
  nlohmann::json body{{"position", {{"x", event.x}, {"y", event.y}}}};
  if (event.kind != DragDropKind::Over) body["paths"] = event.paths;
  return body;
}

}  // namespace

void log_drag_drop(const std::string& window_label, const DragDropEvent& event) {
  // Linux file names need not be valid UTF-8: the replace handler puts U+FFFD for bad bytes, where
  // the default one would throw.
  const std::string body =
      payload(event).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  g_log("husk", G_LOG_LEVEL_DEBUG, "window %s: %s %s", window_label.c_str(), event_name(event.kind),
        body.c_str());
}

}  // namespace husk::gtk
