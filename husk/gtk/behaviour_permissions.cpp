// Permission requests of the page. Camera and microphone are the user's to
// grant, so they are asked in a small prompt of our own (the engine brings
// none on this platform); every other request (location, notifications,
// clipboard, media keys, ...) is denied without asking, since the service
// needs none of them and an unasked grant would outlive the user's notice.
#include <optional>
#include <string>

#include "husk/core/page_policy.hpp"
#include "husk/gtk/behaviour.hpp"

namespace husk::detail {
namespace {

// What the page asks for, in words the user can judge.
std::string device_phrase(WebKitUserMediaPermissionRequest* request) {
  const bool camera = webkit_user_media_permission_is_for_video_device(request);
  const bool microphone = webkit_user_media_permission_is_for_audio_device(request);
  if (camera && microphone) return "摄像头和麦克风";
  if (camera) return "摄像头";
  return "麦克风";
}


struct Prompt {
  WebKitPermissionRequest* request;  // owned reference
  GtkWindow* dialog;
  bool answered = false;
};

void answer(Prompt* prompt, bool allow) {
  if (prompt->answered) return;
  prompt->answered = true;
  if (allow) {
    webkit_permission_request_allow(prompt->request);
  } else {
    webkit_permission_request_deny(prompt->request);
  }
  gtk_window_destroy(prompt->dialog);
}

void on_allow(GtkButton*, gpointer data) { answer(static_cast<Prompt*>(data), true); }
void on_deny(GtkButton*, gpointer data) { answer(static_cast<Prompt*>(data), false); }

// Closing the prompt by any other way (Escape, the window manager) is a "no".
void on_prompt_destroyed(GtkWidget*, gpointer data) {
  auto* prompt = static_cast<Prompt*>(data);
  if (!prompt->answered) {
    prompt->answered = true;
    webkit_permission_request_deny(prompt->request);
  }
  g_object_unref(prompt->request);
  delete prompt;
}

GtkWidget* button_row(Prompt* prompt) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(row, GTK_ALIGN_END);
  GtkWidget* deny = gtk_button_new_with_label("拒绝");
  GtkWidget* allow = gtk_button_new_with_label("允许");
  g_signal_connect(deny, "clicked", G_CALLBACK(on_deny), prompt);
  g_signal_connect(allow, "clicked", G_CALLBACK(on_allow), prompt);
  gtk_box_append(GTK_BOX(row), deny);
  gtk_box_append(GTK_BOX(row), allow);
  return row;
}

// A modal window rather than a message dialog: the message dialog class is
// on its way out of GTK and its replacement is newer than the GTK we build on.
void show_prompt(GtkWindow* parent, const std::string& site,
                 WebKitUserMediaPermissionRequest* request) {
  auto* prompt = new Prompt{WEBKIT_PERMISSION_REQUEST(g_object_ref(request)), nullptr};
  GtkWindow* dialog = GTK_WINDOW(gtk_window_new());
  prompt->dialog = dialog;
  gtk_window_set_title(dialog, "权限请求");
  gtk_window_set_transient_for(dialog, parent);
  gtk_window_set_modal(dialog, TRUE);
  gtk_window_set_resizable(dialog, FALSE);
  gtk_window_set_destroy_with_parent(dialog, TRUE);
  gtk_window_set_hide_on_close(dialog, FALSE);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
  for (auto margin : {gtk_widget_set_margin_top, gtk_widget_set_margin_bottom,
                      gtk_widget_set_margin_start, gtk_widget_set_margin_end})
    margin(box, 20);
  const std::string text = "“" + (site.empty() ? "此页面" : site) + "”想要使用你的" +
                           device_phrase(request) + "。";
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_wrap(GTK_LABEL(label), TRUE);
  gtk_box_append(GTK_BOX(box), label);
  gtk_box_append(GTK_BOX(box), button_row(prompt));
  gtk_window_set_child(dialog, box);
  g_signal_connect(dialog, "destroy", G_CALLBACK(on_prompt_destroyed), prompt);
  gtk_window_present(dialog);
}

// The prompt names the site of the document on screen, which the engine's
// current address is not while a load is on its way.
std::optional<std::string> asking_site(WebviewShared& webview, WebKitWebView* view) {
  const char* current = webkit_web_view_get_uri(view);
  return permission_asker(webview.committed_uri, current ? current : "");
}

gboolean decide_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  auto& webview = *static_cast<WebviewShared*>(data);
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    auto* window = static_cast<GtkWindow*>(g_weak_ref_get(&webview.window));
    const auto site = asking_site(webview, view);
    // Screen sharing is not a camera or a microphone: it is refused like the rest.
    const bool ask = window && site && !webkit_user_media_permission_is_for_display_device(media);
    if (ask) show_prompt(window, *site, media);
    if (window) g_object_unref(window);
    if (ask) return TRUE;
  }
  webkit_permission_request_deny(request);
  return TRUE;
}

}  // namespace

void install_permission_policy(WebviewShared& webview, WebKitWebView* view) {
  // Without this the engine hides camera and microphone from the page
  // altogether, and there would be nothing to ask the user.
  webkit_settings_set_enable_media_stream(webkit_web_view_get_settings(view), TRUE);
  g_signal_connect(view, "permission-request", G_CALLBACK(decide_permission), &webview);
}

}  // namespace husk::detail
