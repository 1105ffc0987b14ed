#include "husk/gtk/file_chooser.hpp"

#include <string>
#include <vector>

#include "husk/gtk/gobject_ref.hpp"

namespace husk::gtk {
namespace {

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  auto files = Ref<GListModel>::adopt(gtk_file_chooser_get_files(chooser));
  for (guint i = 0, n = g_list_model_get_n_items(files.get()); i < n; ++i) {
    auto file = Ref<GFile>::adopt(static_cast<GFile*>(g_list_model_get_item(files.get(), i)));
    // Only files with a local path can be handed to the page, and only files
    // that are there: GTK's own chooser also answers with a typed name that
    // names none, for programs that create the file, and the page would be
    // handed a file it cannot read.
    g_autofree char* path = g_file_get_path(file.get());
    if (path && g_file_test(path, G_FILE_TEST_IS_REGULAR)) paths.emplace_back(path);
  }
  return paths;
}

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
  auto* chooser = static_cast<Chooser*>(data);
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
  if (paths.empty()) {
    webkit_file_chooser_request_cancel(chooser->request.get());  // the input keeps what it had
  } else {
    std::vector<const char*> list;
    for (const auto& path : paths) list.push_back(path.c_str());
    list.push_back(nullptr);
    webkit_file_chooser_request_select_files(chooser->request.get(), list.data());
  }
  delete chooser;
}

void end_with_window(GtkWidget*, gpointer data) {
  auto* chooser = static_cast<Chooser*>(data);
  g_signal_handlers_disconnect_by_data(chooser->dialog.get(), chooser);
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser->dialog.get()));
  webkit_file_chooser_request_cancel(chooser->request.get());
  delete chooser;
}

}  // namespace

void run_file_chooser(GtkWindow* window, WebKitFileChooserRequest* request) {
  const bool multiple = webkit_file_chooser_request_get_select_multiple(request);
  // No button labels of our own: the chooser's defaults are in the user's language.
  auto dialog = Ref<GtkFileChooserNative>::adopt(
      gtk_file_chooser_native_new(multiple ? "Open Files" : "Open File", window,
                                  GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog.get()), multiple);
  // The input's accept attribute, as the engine reads it.
  if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request))
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog.get()), filter);
  auto* chooser =
      new Chooser{Ref<WebKitFileChooserRequest>::share(request), dialog, GTK_WIDGET(window)};
  g_signal_connect(dialog.get(), "response", G_CALLBACK(hand_over), chooser);
  chooser->window_gone = g_signal_connect(window, "destroy", G_CALLBACK(end_with_window), chooser);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog.get()));
}

}  // namespace husk::gtk
