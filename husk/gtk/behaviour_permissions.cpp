// Permission requests of the page. Camera and microphone are the user's to
// grant, so they are asked in a small prompt of our own (the engine brings
// none on this platform); every other request (location, notifications,
// clipboard, media keys, ...) is denied without asking, since the service
// needs none of them and an unasked grant would outlive the user's notice.
#include <string>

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

std::string asking_site(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri ? uri : "");
  const char* host = webkit_security_origin_get_host(origin);
  std::string site = host && *host ? host : "此页面";
  webkit_security_origin_unref(origin);
  return site;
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
void show_prompt(GtkWindow* parent, WebKitWebView* view, WebKitUserMediaPermissionRequest* request) {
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
  const std::string text = "“" + asking_site(view) + "”想要使用你的" + device_phrase(request) + "。";
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_wrap(GTK_LABEL(label), TRUE);
  gtk_box_append(GTK_BOX(box), label);
  gtk_box_append(GTK_BOX(box), button_row(prompt));
  gtk_window_set_child(dialog, box);
  g_signal_connect(dialog, "destroy", G_CALLBACK(on_prompt_destroyed), prompt);
  gtk_window_present(dialog);
}

gboolean decide_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer window) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // Screen sharing is not a camera or a microphone: it is refused like the rest.
    if (!webkit_user_media_permission_is_for_display_device(media)) {
      show_prompt(GTK_WINDOW(window), view, media);
      return TRUE;
    }
  }
  webkit_permission_request_deny(request);
  return TRUE;
}

}  // namespace

void install_permission_policy(GtkWindow* window, WebKitWebView* view) {
  // Without this the engine hides camera and microphone from the page
  // altogether, and there would be nothing to ask the user.
  webkit_settings_set_enable_media_stream(webkit_web_view_get_settings(view), TRUE);
  g_signal_connect(view, "permission-request", G_CALLBACK(decide_permission), window);
}

}  // namespace husk::detail
