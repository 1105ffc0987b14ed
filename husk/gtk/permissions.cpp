#include "husk/gtk/permissions.hpp"

#include <memory>
#include <optional>
#include <string>

#include "husk/core/page_policy.hpp"
#include "husk/gtk/gobject_ref.hpp"

namespace husk::gtk {
namespace {

// What the page asks for, in words the user can judge.
const std::string& device_phrase(WebKitUserMediaPermissionRequest* request,
                                 const ShellTexts& texts) {
  const bool camera = webkit_user_media_permission_is_for_video_device(request);
  const bool microphone = webkit_user_media_permission_is_for_audio_device(request);
  if (camera && microphone) return texts.camera_and_microphone;
  if (camera) return texts.camera;
  return texts.microphone;
}

struct Prompt {
  Ref<WebKitPermissionRequest> request;
  GtkWindow* dialog = nullptr;
  bool answered = false;
};

void answer(Prompt* prompt, bool allow) {
  if (prompt->answered) return;
  prompt->answered = true;
  if (allow)
    webkit_permission_request_allow(prompt->request.get());
  else
    webkit_permission_request_deny(prompt->request.get());
  gtk_window_destroy(prompt->dialog);
}

void on_allow(GtkButton*, gpointer data) { answer(static_cast<Prompt*>(data), true); }
void on_deny(GtkButton*, gpointer data) { answer(static_cast<Prompt*>(data), false); }

// Closing the prompt by any other way (Escape, the window manager) is a "no".
// The prompt belongs to this handler's connection and goes with the dialog.
void on_prompt_destroyed(GtkWidget*, gpointer data) {
  auto* prompt = static_cast<Prompt*>(data);
  if (!prompt->answered) webkit_permission_request_deny(prompt->request.get());
}

GtkWidget* button_row(Prompt* prompt, const ShellTexts& texts) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(row, GTK_ALIGN_END);
  GtkWidget* deny = gtk_button_new_with_label(texts.deny.c_str());
  GtkWidget* allow = gtk_button_new_with_label(texts.allow.c_str());
  g_signal_connect(deny, "clicked", G_CALLBACK(on_deny), prompt);
  g_signal_connect(allow, "clicked", G_CALLBACK(on_allow), prompt);
  gtk_box_append(GTK_BOX(row), deny);
  gtk_box_append(GTK_BOX(row), allow);
  return row;
}

// A modal window rather than a message dialog: the message dialog class is
// on its way out of GTK and its replacement is newer than the GTK we build on.
void show_prompt(GtkWindow* parent, const std::string& question,
                 WebKitUserMediaPermissionRequest* request, const ShellTexts& texts) {
  GtkWindow* dialog = GTK_WINDOW(gtk_window_new());
  auto owned = std::make_unique<Prompt>(
      Prompt{Ref<WebKitPermissionRequest>::share(WEBKIT_PERMISSION_REQUEST(request)), dialog});
  Prompt* prompt = owned.get();
  gtk_window_set_title(dialog, texts.prompt_title.c_str());
  gtk_window_set_transient_for(dialog, parent);
  gtk_window_set_modal(dialog, TRUE);
  gtk_window_set_resizable(dialog, FALSE);
  gtk_window_set_destroy_with_parent(dialog, TRUE);
  gtk_window_set_hide_on_close(dialog, FALSE);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
  for (auto margin : {gtk_widget_set_margin_top, gtk_widget_set_margin_bottom,
                      gtk_widget_set_margin_start, gtk_widget_set_margin_end})
    margin(box, 20);
  GtkWidget* label = gtk_label_new(question.c_str());
  gtk_label_set_wrap(GTK_LABEL(label), TRUE);
  gtk_box_append(GTK_BOX(box), label);
  gtk_box_append(GTK_BOX(box), button_row(prompt, texts));
  gtk_window_set_child(dialog, box);
  // A plain window has no Escape of its own, as a dialog has: without this
  // the key does nothing and the prompt stays until a button is pressed.
  GtkEventController* keys = gtk_shortcut_controller_new();
  gtk_shortcut_controller_add_shortcut(
      GTK_SHORTCUT_CONTROLLER(keys),
      gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_Escape, GdkModifierType(0)),
                       gtk_named_action_new("window.close")));
  gtk_widget_add_controller(GTK_WIDGET(dialog), keys);
  connect_owned(dialog, "destroy", G_CALLBACK(on_prompt_destroyed), std::move(owned));
  gtk_window_present(dialog);
}

}  // namespace

void decide_permission(WebKitPermissionRequest* request, GtkWindow* window,
                       std::string_view shown_uri, std::string_view current_uri,
                       const ShellTexts& texts) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const std::optional<std::string> site = permission_asker(shown_uri, current_uri);
    // Screen sharing is not a camera or a microphone: it is refused like the rest.
    if (window && site && !webkit_user_media_permission_is_for_display_device(media)) {
      const std::string question =
          fill_prompt_question(texts.prompt_question, site->empty() ? texts.unnamed_site : *site,
                               device_phrase(media, texts));
      show_prompt(window, question, media, texts);
      return;
    }
  }
  webkit_permission_request_deny(request);
}

void answer_notification_request(WebKitPermissionRequest* request, bool service_page) {
  if (service_page)
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
}

void offer_media_devices(WebKitWebView* view) {
  webkit_settings_set_enable_media_stream(webkit_web_view_get_settings(view), TRUE);
}

}  // namespace husk::gtk
