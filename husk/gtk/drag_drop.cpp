#include "husk/gtk/drag_drop.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gdk/x11/gdkx.h>

#include "husk/gtk/debug_log.hpp"
#include "husk/gtk/drag_log.hpp"

namespace husk::gtk {

struct DragDrop::State : std::enable_shared_from_this<DragDrop::State> {
  State(std::string label, GtkWidget* widget) : window_label(std::move(label)), view(widget) {}

  const std::string window_label;
  // Positions are reported from its corner. Weak: a read of the drag's files
  // can end after the window and its view have gone.
  WeakRef<GtkWidget> view;
  std::vector<std::string> paths;  // of the drag now over the view
  bool read = false;               // the drag's files are read
  bool placed = false;             // the drag's position is known
  double x = 0, y = 0;             // that position, in the window
  bool entered = false;            // "entered" reported: "over" may follow
  bool dropped = false;            // no "left" after a drop
};

namespace {

using DragState = DragDrop::State;

std::vector<std::string> local_paths(const GValue* value) {
  std::vector<std::string> paths;
  auto* files = static_cast<GSList*>(g_value_get_boxed(value));
  for (GSList* item = files; item; item = item->next) {
    if (g_autofree char* path = g_file_get_path(G_FILE(item->data))) paths.emplace_back(path);
  }
  return paths;
}

bool carries_files(GdkDrop* drop) {
  return gdk_content_formats_contain_gtype(gdk_drop_get_formats(drop), GDK_TYPE_FILE_LIST);
}

// One read of the drag's file list, handed to `then` with the paths found
// (none when the drag carries no files or the read fails). The read holds
// the drop, kept alive until the read ends even if the drag leaves, and the
// state weakly: the window may stop taking drags before the read ends.
struct Read {
  Ref<GdkDrop> drop;
  std::weak_ptr<DragState> state;
  std::string window_label;  // for the debug line when the read fails
  void (*then)(DragState*, GdkDrop*, double, double, std::vector<std::string>);
  double x, y;
};

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto read = adopt_payload<Read>(data);
  auto* drop = GDK_DROP(source);
  std::vector<std::string> paths;
  g_autoptr(GError) error = nullptr;
  if (const GValue* value = gdk_drop_read_value_finish(drop, result, &error))
    paths = local_paths(value);
  else  // the drag goes on as one that carries no files
    g_debug("window %s: the dragged files could not be read: %s", read->window_label.c_str(),
            error_text(error).c_str());
  if (auto state = read->state.lock())
    read->then(state.get(), drop, read->x, read->y, std::move(paths));
}

void read_paths(DragState* state, GdkDrop* drop, double x, double y, decltype(Read::then) then) {
  if (!carries_files(drop)) {
    then(state, drop, x, y, {});
    return;
  }
  gdk_drop_read_value_async(
      drop, GDK_TYPE_FILE_LIST, G_PRIORITY_DEFAULT, nullptr, on_read,
      give_payload(std::make_unique<Read>(Read{Ref<GdkDrop>::share(drop), state->weak_from_this(),
                                               state->window_label, then, x, y})));
}

// The target sits on the window; the page's corner is the view's. Nothing
// when the view has gone (or left its window): then there is nobody to tell.
std::optional<graphene_point_t> in_view(DragState* state, double x, double y) {
  auto view_ref = state->view.lock();
  GtkWidget* view = view_ref.get();
  if (!view) return std::nullopt;
  std::optional<graphene_point_t> at_view;
  if (GtkRoot* root = gtk_widget_get_root(view)) {
    const graphene_point_t at_window =
        GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
    at_view = at_window;
    if (!gtk_widget_compute_point(GTK_WIDGET(root), view, &at_window, &*at_view))
      at_view = at_window;
  }
  return at_view;
}

// "entered" needs the drag's files and its position. On X11 a drag enters
// without a position (GTK gives the window's corner), so there it waits for
// the first move; other backends give the real one on entering.
void report_entered_when_known(DragState* state) {
  if (state->entered || !state->read || !state->placed) return;
  state->entered = true;
  if (const auto at = in_view(state, state->x, state->y))
    log_drag_drop(state->window_label, {DragDropKind::Entered, state->paths, at->x, at->y});
}

void place(DragState* state, double x, double y) {
  state->placed = true;
  state->x = x;
  state->y = y;
}

void files_read(DragState* state, GdkDrop*, double, double, std::vector<std::string> paths) {
  state->paths = std::move(paths);
  state->read = true;
  report_entered_when_known(state);
}

void dropped(DragState* state, GdkDrop* drop, double x, double y, std::vector<std::string> paths) {
  state->paths = std::move(paths);
  state->read = true;
  place(state, x, y);
  gdk_drop_finish(drop, GDK_ACTION_COPY);
  report_entered_when_known(state);  // a drop with no move before it
  if (const auto at = in_view(state, x, y))
    log_drag_drop(state->window_label, {DragDropKind::Dropped, state->paths, at->x, at->y});
}

// Every other drop target in the window (the engine's among them) is
// silenced rather than outrun: drag crossings reach a controller whatever its
// phase, so the engine would still tell the page that a drag entered.
constexpr char kShellTarget[] = "husk-shell-drop-target";

void silence(GObject* controller) {
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(controller), GTK_PHASE_NONE);
  // Blocked one by one: g_signal_handlers_block_matched() matches nothing
  // when given a signal id alone.
  guint count = 0;
  g_autofree guint* ids = g_signal_list_ids(G_OBJECT_TYPE(controller), &count);
  for (guint i = 0; i < count; ++i) {
    constexpr auto kUnblocked =
        static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_UNBLOCKED);
    while (gulong handler =
               g_signal_handler_find(controller, kUnblocked, ids[i], 0, nullptr, nullptr, nullptr))
      g_signal_handler_block(controller, handler);
  }
}

void silence_drop_targets(GtkWidget* widget) {
  auto controllers = Ref<GListModel>::adopt(gtk_widget_observe_controllers(widget));
  for (guint i = 0, n = g_list_model_get_n_items(controllers.get()); i < n; ++i) {
    auto item = Ref<GObject>::adopt(G_OBJECT(g_list_model_get_item(controllers.get(), i)));
    GObject* controller = item.get();
    const bool drop_handling = GTK_IS_DROP_TARGET_ASYNC(controller) ||
                               GTK_IS_DROP_TARGET(controller) ||
                               GTK_IS_DROP_CONTROLLER_MOTION(controller);
    if (drop_handling && !g_object_get_data(controller, kShellTarget)) silence(controller);
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child))
    silence_drop_targets(child);
}

gboolean take_every_drag(GtkDropTargetAsync* target, GdkDrop*, gpointer) {
  // Targets added to the window since (by widgets shown later) are silenced
  // as each drag arrives.
  silence_drop_targets(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(target)));
  return TRUE;
}

GdkDragAction on_enter(GtkDropTargetAsync*, GdkDrop* drop, double x, double y, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  state->paths.clear();
  state->read = state->placed = state->entered = state->dropped = false;
  if (!GDK_IS_X11_DISPLAY(gdk_drop_get_display(drop))) place(state, x, y);
  read_paths(state, drop, x, y, files_read);
  return GDK_ACTION_COPY;
}

GdkDragAction on_motion(GtkDropTargetAsync*, GdkDrop*, double x, double y, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  place(state, x, y);
  // Moves while the drag's files are still being read come before "entered".
  if (!state->entered) {
    report_entered_when_known(state);
    return GDK_ACTION_COPY;
  }
  if (const auto at = in_view(state, x, y))
    log_drag_drop(state->window_label, {DragDropKind::Over, state->paths, at->x, at->y});
  return GDK_ACTION_COPY;
}

void on_leave(GtkDropTargetAsync*, GdkDrop*, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  if (state->entered && !state->dropped)
    log_drag_drop(state->window_label, {DragDropKind::Left, {}, 0, 0});
  state->paths.clear();
}

gboolean on_drop(GtkDropTargetAsync*, GdkDrop* drop, double x, double y, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  state->dropped = true;
  read_paths(state, drop, x, y, dropped);
  return TRUE;
}

}  // namespace

DragDrop::DragDrop(std::string window_label, GtkWindow* window, WebKitWebView* view)
    : state_(std::make_shared<State>(std::move(window_label), GTK_WIDGET(view))) {
  // On the window, in the capture phase: drag events that reach the view's
  // own targets first are not stopped by a target on the view itself.
  GtkDropTargetAsync* target = gtk_drop_target_async_new(nullptr, GDK_ACTION_COPY);
  g_object_set_data(G_OBJECT(target), kShellTarget, GINT_TO_POINTER(1));
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
  State* state = state_.get();
  g_signal_connect(target, "accept", G_CALLBACK(take_every_drag), state);
  g_signal_connect(target, "drag-enter", G_CALLBACK(on_enter), state);
  g_signal_connect(target, "drag-motion", G_CALLBACK(on_motion), state);
  g_signal_connect(target, "drag-leave", G_CALLBACK(on_leave), state);
  g_signal_connect(target, "drop", G_CALLBACK(on_drop), state);
  target_.set(GTK_EVENT_CONTROLLER(target));
  gtk_widget_add_controller(GTK_WIDGET(window), GTK_EVENT_CONTROLLER(target));  // takes it
  // The engine's own target is on the view from its creation: silenced now,
  // before any drag, since a crossing can reach it before this target's
  // "accept" runs.
  silence_drop_targets(GTK_WIDGET(window));
}

// The handlers hold the state by address: they go before it does.
DragDrop::~DragDrop() {
  auto target = target_.lock();
  if (!target) return;
  g_signal_handlers_disconnect_by_data(target.get(), state_.get());
  if (GtkWidget* window = gtk_event_controller_get_widget(target.get()))
    gtk_widget_remove_controller(window, target.get());
}

}  // namespace husk::gtk
