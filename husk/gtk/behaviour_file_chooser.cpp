// File inputs open the system's file chooser, modal to the window, so the
// user picks files while the page waits for them.
#include <string>
#include <vector>

#include "husk/gtk/behaviour.hpp"

namespace husk::detail {
namespace {

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GListModel* files = gtk_file_chooser_get_files(chooser);
  for (guint i = 0, n = g_list_model_get_n_items(files); i < n; ++i) {
    auto* file = static_cast<GFile*>(g_list_model_get_item(files, i));
    // Only files with a local path can be handed to the page.
    if (char* path = g_file_get_path(file)) {
      paths.emplace_back(path);
      g_free(path);
    }
    g_object_unref(file);
  }
  g_object_unref(files);
  return paths;
}

// One open chooser: the page's request and the dialog, both let go of when
// the dialog answers, or when the window goes while the dialog is open (then
// the request is cancelled, so the page's input does not wait for ever).
struct Chooser {
  WebKitFileChooserRequest* request;  // owned reference
  GtkFileChooserNative* dialog;       // owned reference
  GtkWidget* window;
  gulong window_gone = 0;
};

void release(Chooser* chooser) {
  g_signal_handler_disconnect(chooser->window, chooser->window_gone);
  g_object_unref(chooser->request);
  g_object_unref(chooser->dialog);
  delete chooser;
}

void hand_over(GtkNativeDialog* dialog, int response, gpointer data) {
  auto* chooser = static_cast<Chooser*>(data);
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
  if (paths.empty()) {
    webkit_file_chooser_request_cancel(chooser->request);  // the input keeps what it had
  } else {
    std::vector<const char*> list;
    for (const auto& path : paths) list.push_back(path.c_str());
    list.push_back(nullptr);
    webkit_file_chooser_request_select_files(chooser->request, list.data());
  }
  release(chooser);
}

void end_with_window(GtkWidget*, gpointer data) {
  auto* chooser = static_cast<Chooser*>(data);
  g_signal_handlers_disconnect_by_data(chooser->dialog, chooser);
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser->dialog));
  webkit_file_chooser_request_cancel(chooser->request);
  release(chooser);
}

gboolean run_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data) {
  const bool multiple = webkit_file_chooser_request_get_select_multiple(request);
  // No button labels of our own: the chooser's defaults are in the user's language.
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(multiple ? "Open Files" : "Open File", GTK_WINDOW(data),
                                  GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  auto* chooser = new Chooser{WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request)), dialog,
                              GTK_WIDGET(data)};
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), multiple);
  // The input's accept attribute, as the engine reads it.
  if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request))
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
  g_signal_connect(dialog, "response", G_CALLBACK(hand_over), chooser);
  chooser->window_gone =
      g_signal_connect(chooser->window, "destroy", G_CALLBACK(end_with_window), chooser);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return TRUE;
}

}  // namespace

void install_file_chooser(GtkWindow* window, WebKitWebView* view) {
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(run_file_chooser), window);
}

}  // namespace husk::detail
