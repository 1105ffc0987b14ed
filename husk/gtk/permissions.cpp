#include "husk/gtk/permissions.hpp"

#include <optional>
#include <string>
#include <utility>

#include "husk/core/page_policy.hpp"

namespace husk::gtk {
namespace {

// What the page asks for, in words the user can judge.
const std::string& device_phrase(const MediaAsk& ask, const ShellTexts& texts) {
  if (ask.camera && ask.microphone) return texts.camera_and_microphone;
  if (ask.camera) return texts.camera;
  return texts.microphone;
}

GtkWidget* button_row(gpointer prompts, const ShellTexts& texts, GCallback on_deny,
                      GCallback on_allow) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(row, GTK_ALIGN_END);
  GtkWidget* deny = gtk_button_new_with_label(texts.deny.c_str());
  GtkWidget* allow = gtk_button_new_with_label(texts.allow.c_str());
  g_signal_connect(deny, "clicked", on_deny, prompts);
  g_signal_connect(allow, "clicked", on_allow, prompts);
  gtk_box_append(GTK_BOX(row), deny);
  gtk_box_append(GTK_BOX(row), allow);
  return row;
}

// A modal window rather than a message dialog: the message dialog class is
// on its way out of GTK and its replacement is newer than the GTK we build on.
GtkWindow* prompt_window(GtkWindow* parent, const std::string& question, GtkWidget* buttons,
                         const ShellTexts& texts) {
  GtkWindow* dialog = GTK_WINDOW(gtk_window_new());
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
  gtk_box_append(GTK_BOX(box), buttons);
  gtk_window_set_child(dialog, box);
  // A plain window has no Escape of its own, as a dialog has: without this
  // the key does nothing and the prompt stays until a button is pressed.
  GtkEventController* keys = gtk_shortcut_controller_new();
  gtk_shortcut_controller_add_shortcut(
      GTK_SHORTCUT_CONTROLLER(keys),
      gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_Escape, GdkModifierType(0)),
                       gtk_named_action_new("window.close")));
  gtk_widget_add_controller(GTK_WIDGET(dialog), keys);
  return dialog;
}

void answer_request(WebKitPermissionRequest* request, bool allow) {
  if (allow)
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
}

// Takes a prompt off the screen without answering through it.
void close_quietly(GtkWindow* dialog, gpointer prompts) {
  g_signal_handlers_disconnect_by_data(dialog, prompts);
  gtk_window_destroy(dialog);
}

}  // namespace

void MediaPrompts::ask(WebKitUserMediaPermissionRequest* request, GtkWindow* parent, MediaAsk ask) {
  parent_.set(parent);
  using Arrival = MediaPromptQueue<Ref<WebKitPermissionRequest>>::Arrival;
  switch (queue_.arrive(Ref<WebKitPermissionRequest>::share(WEBKIT_PERMISSION_REQUEST(request)),
                        std::move(ask))) {
    case Arrival::Show:
      show(*queue_.shown());
      break;
    case Arrival::Joined:
    case Arrival::Waiting:
      break;
    case Arrival::Refused:
      webkit_permission_request_deny(WEBKIT_PERMISSION_REQUEST(request));
      break;
  }
}

void MediaPrompts::show(const MediaAsk& ask) {
  auto parent = parent_.lock();
  if (!parent || gtk_widget_in_destruction(GTK_WIDGET(parent.get()))) {
    page_gone();  // no window left to ask in
    return;
  }
  const std::string question = fill_prompt_question(
      texts_.prompt_question, ask.site.empty() ? texts_.unnamed_site : ask.site,
      device_phrase(ask, texts_));
  GtkWidget* buttons = button_row(this, texts_, G_CALLBACK(on_deny), G_CALLBACK(on_allow));
  dialog_ = prompt_window(parent.get(), question, buttons, texts_);
  g_signal_connect(dialog_, "destroy", G_CALLBACK(on_destroyed), this);
  gtk_window_present(dialog_);
}

void MediaPrompts::answered(bool allow) {
  if (GtkWindow* dialog = std::exchange(dialog_, nullptr)) close_quietly(dialog, this);
  auto done = queue_.answer();
  for (auto& request : done.requests) answer_request(request.get(), allow);
  if (done.next) show(*done.next);
}

void MediaPrompts::page_gone() {
  if (GtkWindow* dialog = std::exchange(dialog_, nullptr)) close_quietly(dialog, this);
  for (auto& request : queue_.drop_all()) answer_request(request.get(), false);
}

void MediaPrompts::on_allow(GtkButton*, gpointer self) {
  static_cast<MediaPrompts*>(self)->answered(true);
}

void MediaPrompts::on_deny(GtkButton*, gpointer self) {
  static_cast<MediaPrompts*>(self)->answered(false);
}

// Closing the prompt by any other way (Escape, the window manager, its
// parent going) is a "no".
void MediaPrompts::on_destroyed(GtkWidget*, gpointer self) {
  auto* prompts = static_cast<MediaPrompts*>(self);
  prompts->dialog_ = nullptr;
  prompts->answered(false);
}

void decide_permission(WebKitPermissionRequest* request, GtkWindow* window,
                       std::string_view shown_uri, std::string_view current_uri,
                       MediaPrompts& prompts) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const std::optional<std::string> site = permission_asker(shown_uri, current_uri);
    // Screen sharing is not a camera or a microphone: it is refused like the rest.
    if (window && site && !webkit_user_media_permission_is_for_display_device(media)) {
      prompts.ask(media, window,
                  MediaAsk{*site, webkit_user_media_permission_is_for_video_device(media) != 0,
                           webkit_user_media_permission_is_for_audio_device(media) != 0});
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
