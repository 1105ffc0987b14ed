#include "husk/gtk/file_chooser.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "husk/gtk/gobject_ref.hpp"

namespace husk::gtk {
namespace {

// Only files with a local path can be handed to the page, and only files
// that are there: GTK's own chooser also answers with a typed name that
// names none, for programs that create the file, and the page would be
// handed a file it cannot read.
void keep_if_readable(GFile* file, std::vector<std::string>& paths) {
  g_autofree char* path = file ? g_file_get_path(file) : nullptr;
  if (path && g_file_test(path, G_FILE_TEST_IS_REGULAR)) paths.emplace_back(path);
}

std::vector<std::string> readable_paths(GListModel* files) {
  std::vector<std::string> paths;
  for (guint i = 0, n = files ? g_list_model_get_n_items(files) : 0; i < n; ++i) {
    auto file = Ref<GFile>::adopt(static_cast<GFile*>(g_list_model_get_item(files, i)));
    keep_if_readable(file.get(), paths);
  }
  return paths;
}

// The page's request answered once: with the files, or cancelled when there
// are none (the input keeps what it had).
void answer(WebKitFileChooserRequest* request, const std::vector<std::string>& paths) {
  if (paths.empty()) {
    webkit_file_chooser_request_cancel(request);
    return;
  }
  std::vector<const char*> list;
  for (const auto& path : paths) list.push_back(path.c_str());
  list.push_back(nullptr);
  webkit_file_chooser_request_select_files(request, list.data());
}

const char* title_for(bool multiple) { return multiple ? "Open Files" : "Open File"; }

#if GTK_CHECK_VERSION(4, 10, 0)

// One open chooser: the page's request, and the way to close the dialog if
// the window goes first. Owned by the dialog's callback, which always comes,
// cancelled or not.
struct Chooser {
  Ref<WebKitFileChooserRequest> request;
  Ref<GCancellable> closing;
  GtkWidget* window;
  gulong window_gone = 0;
  bool multiple;

  ~Chooser() {
    if (window_gone) g_signal_handler_disconnect(window, window_gone);
  }
};

void hand_over(GObject* source, GAsyncResult* result, gpointer data) {
  auto chooser = adopt_payload<Chooser>(data);
  auto* dialog = GTK_FILE_DIALOG(source);
  // Dismissed, closed with the window or failed: no files, and why does
  // not change what the page is told.
  std::vector<std::string> paths;
  if (chooser->multiple) {
    auto files =
        Ref<GListModel>::adopt(gtk_file_dialog_open_multiple_finish(dialog, result, nullptr));
    paths = readable_paths(files.get());
  } else {
    auto file = Ref<GFile>::adopt(gtk_file_dialog_open_finish(dialog, result, nullptr));
    keep_if_readable(file.get(), paths);
  }
  answer(chooser->request.get(), paths);
}

void end_with_window(GtkWidget*, gpointer data) {
  auto* chooser = static_cast<Chooser*>(data);
  g_signal_handler_disconnect(chooser->window, std::exchange(chooser->window_gone, 0));
  // The dialog's callback follows, cancelled, and answers the page.
  g_cancellable_cancel(chooser->closing.get());
}

void show_chooser(GtkWindow* window, WebKitFileChooserRequest* request, bool multiple) {
  auto dialog = Ref<GtkFileDialog>::adopt(gtk_file_dialog_new());
  // No button labels of our own: the chooser's defaults are in the user's language.
  gtk_file_dialog_set_title(dialog.get(), title_for(multiple));
  gtk_file_dialog_set_modal(dialog.get(), TRUE);
  // The input's accept attribute, as the engine reads it: the only filter.
  if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request)) {
    auto filters = Ref<GListStore>::adopt(g_list_store_new(GTK_TYPE_FILE_FILTER));
    g_list_store_append(filters.get(), filter);
    gtk_file_dialog_set_filters(dialog.get(), G_LIST_MODEL(filters.get()));
    gtk_file_dialog_set_default_filter(dialog.get(), filter);
  }
  auto owned = std::make_unique<Chooser>(Ref<WebKitFileChooserRequest>::share(request),
                                         Ref<GCancellable>::adopt(g_cancellable_new()),
                                         GTK_WIDGET(window), 0ul, multiple);
  Chooser* chooser = owned.get();
  chooser->window_gone = g_signal_connect(window, "destroy", G_CALLBACK(end_with_window), chooser);
  // The dialog's task holds the dialog until the callback has run, and the
  // callback always comes: it takes the chooser back.
  GCancellable* closing = chooser->closing.get();
  if (multiple)
    gtk_file_dialog_open_multiple(dialog.get(), window, closing, hand_over,
                                  give_payload(std::move(owned)));
  else
    gtk_file_dialog_open(dialog.get(), window, closing, hand_over, give_payload(std::move(owned)));
}

#else  // GTK 4.8: GtkFileDialog came with 4.10; its predecessor is current here.

// One open chooser: the page's request and the dialog, let go of together
// when the dialog answers or the window goes.
struct Chooser {
  Ref<WebKitFileChooserRequest> request;
  Ref<GtkFileChooserNative> dialog;
  GtkWidget* window;
  gulong window_gone = 0;

  ~Chooser() { g_signal_handler_disconnect(window, window_gone); }
};

void hand_over(GtkNativeDialog* dialog, int response, gpointer data) {
  auto chooser = adopt_payload<Chooser>(data);
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    auto files = Ref<GListModel>::adopt(gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog)));
    paths = readable_paths(files.get());
  }
  answer(chooser->request.get(), paths);
}

void end_with_window(GtkWidget*, gpointer data) {
  auto chooser = adopt_payload<Chooser>(data);
  g_signal_handlers_disconnect_by_data(chooser->dialog.get(), chooser.get());
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser->dialog.get()));
  webkit_file_chooser_request_cancel(chooser->request.get());
}

void show_chooser(GtkWindow* window, WebKitFileChooserRequest* request, bool multiple) {
  // No button labels of our own: the chooser's defaults are in the user's language.
  auto dialog = Ref<GtkFileChooserNative>::adopt(gtk_file_chooser_native_new(
      title_for(multiple), window, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog.get()), multiple);
  // The input's accept attribute, as the engine reads it.
  if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request))
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog.get()), filter);
  // Whichever comes first, the answer or the window's end, takes the
  // chooser back and disconnects the other.
  auto owned = std::make_unique<Chooser>(Ref<WebKitFileChooserRequest>::share(request), dialog,
                                         GTK_WIDGET(window));
  Chooser* chooser = owned.get();
  g_signal_connect(dialog.get(), "response", G_CALLBACK(hand_over), give_payload(std::move(owned)));
  chooser->window_gone = g_signal_connect(window, "destroy", G_CALLBACK(end_with_window), chooser);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog.get()));
}

#endif

}  // namespace

void run_file_chooser(GtkWindow* window, WebKitFileChooserRequest* request) {
  show_chooser(window, request, webkit_file_chooser_request_get_select_multiple(request));
}

}  // namespace husk::gtk
