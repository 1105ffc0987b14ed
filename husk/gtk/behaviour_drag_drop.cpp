// Drags over the web view belong to the shell: they are reported as the
// window's drag-and-drop events (entered, over, dropped, left) and the page
// never sees them, so a file dropped by mistake is neither opened nor handed
// to the site. The drop is accepted as a copy; nothing else happens to it.
#include <string>
#include <vector>

#include "husk/gtk/behaviour.hpp"

namespace husk::detail {
namespace {

struct DragState {
  WebviewShared* webview;
  std::vector<std::string> paths;  // of the drag now over the view
  bool dropped = false;            // no "left" after a drop
};

std::vector<std::string> local_paths(const GValue* value) {
  std::vector<std::string> paths;
  auto* files = static_cast<GSList*>(g_value_get_boxed(value));
  for (GSList* item = files; item; item = item->next) {
    if (char* path = g_file_get_path(G_FILE(item->data))) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  return paths;
}

bool carries_files(GdkDrop* drop) {
  return gdk_content_formats_contain_gtype(gdk_drop_get_formats(drop), GDK_TYPE_FILE_LIST);
}

// One read of the drag's file list, handed to `then` with the paths found
// (none when the drag carries no files or the read fails).
struct Read {
  GObject* target;  // holds the target, and with it the state, for the read
  DragState* state;
  void (*then)(DragState*, GdkDrop*, double, double, std::vector<std::string>);
  double x, y;
};

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto* read = static_cast<Read*>(data);
  auto* drop = GDK_DROP(source);
  std::vector<std::string> paths;
  if (const GValue* value = gdk_drop_read_value_finish(drop, result, nullptr))
    paths = local_paths(value);
  read->then(read->state, drop, read->x, read->y, std::move(paths));
  g_object_unref(drop);
  g_object_unref(read->target);
  delete read;
}

void read_paths(GtkDropTargetAsync* target, DragState* state, GdkDrop* drop, double x, double y,
                decltype(Read::then) then) {
  if (!carries_files(drop)) {
    then(state, drop, x, y, {});
    return;
  }
  g_object_ref(drop);  // kept alive until the read ends, even if the drag leaves
  gdk_drop_read_value_async(drop, GDK_TYPE_FILE_LIST, G_PRIORITY_DEFAULT, nullptr, on_read,
                            new Read{G_OBJECT(g_object_ref(target)), state, then, x, y});
}

void entered(DragState* state, GdkDrop*, double x, double y, std::vector<std::string> paths) {
  state->paths = std::move(paths);
  report_drag_drop(*state->webview, {DragDropKind::Entered, state->paths, x, y});
}

void dropped(DragState* state, GdkDrop* drop, double x, double y, std::vector<std::string> paths) {
  state->paths = std::move(paths);
  report_drag_drop(*state->webview, {DragDropKind::Dropped, state->paths, x, y});
  gdk_drop_finish(drop, GDK_ACTION_COPY);
}

gboolean take_every_drag(GtkDropTargetAsync*, GdkDrop*, gpointer) { return TRUE; }

GdkDragAction on_enter(GtkDropTargetAsync* target, GdkDrop* drop, double x, double y, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  state->dropped = false;
  state->paths.clear();
  read_paths(target, state, drop, x, y, entered);
  return GDK_ACTION_COPY;
}

GdkDragAction on_motion(GtkDropTargetAsync*, GdkDrop*, double x, double y, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  report_drag_drop(*state->webview, {DragDropKind::Over, state->paths, x, y});
  return GDK_ACTION_COPY;
}

void on_leave(GtkDropTargetAsync*, GdkDrop*, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  if (!state->dropped) report_drag_drop(*state->webview, {DragDropKind::Left, {}, 0, 0});
  state->paths.clear();
}

gboolean on_drop(GtkDropTargetAsync* target, GdkDrop* drop, double x, double y, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  state->dropped = true;
  read_paths(target, state, drop, x, y, dropped);
  return TRUE;
}

void free_state(gpointer data, GClosure*) { delete static_cast<DragState*>(data); }

}  // namespace

void install_drag_drop(WebviewShared& webview, WebKitWebView* view) {
  // Capture phase: the shell's target sees every drag before the view's own
  // drop handling, and by taking it keeps it from the view altogether.
  GtkDropTargetAsync* target = gtk_drop_target_async_new(nullptr, GDK_ACTION_COPY);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
  auto* state = new DragState{&webview, {}, false};
  g_signal_connect_data(target, "accept", G_CALLBACK(take_every_drag), state, free_state,
                        GConnectFlags{});
  g_signal_connect(target, "drag-enter", G_CALLBACK(on_enter), state);
  g_signal_connect(target, "drag-motion", G_CALLBACK(on_motion), state);
  g_signal_connect(target, "drag-leave", G_CALLBACK(on_leave), state);
  g_signal_connect(target, "drop", G_CALLBACK(on_drop), state);
  gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(target));
}

}  // namespace husk::detail
