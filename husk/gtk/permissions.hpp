#pragma once
// Permission requests of the page. Camera and microphone are the user's to
// grant, so they are asked in a small prompt of our own (the engine brings
// none on this platform). Notifications are the service's without asking
// (its pages have them from their first moment, see notifications.hpp) and
// no other site's: a request is granted for a page of the service, denied
// for any other, never with a prompt. Every other request (location,
// clipboard, media keys, screen sharing, ...) is denied without asking,
// since the service needs none of them and an unasked grant would outlive
// the user's notice.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string_view>
#include <utility>

#include "husk/core/media_prompts.hpp"
#include "husk/core/shell_texts.hpp"
#include "husk/gtk/gobject_ref.hpp"

namespace husk::gtk {

// The camera and microphone prompts of one window: one on screen at a time
// (see media_prompts.hpp). Each is a small modal window over `parent`; an
// unanswered request whose page has gone is denied and its prompt closed.
class MediaPrompts {
 public:
  explicit MediaPrompts(ShellTexts texts) : texts_(std::move(texts)) {}
  ~MediaPrompts() { page_gone(); }
  MediaPrompts(const MediaPrompts&) = delete;
  MediaPrompts& operator=(const MediaPrompts&) = delete;

  void ask(WebKitUserMediaPermissionRequest* request, GtkWindow* parent, MediaAsk ask);
  // The document that asked is no longer the one shown (another has
  // committed, its web process has ended, the view is going).
  void page_gone();

 private:
  void show(const MediaAsk& ask);
  void answered(bool allow);
  static void on_allow(GtkButton*, gpointer self);
  static void on_deny(GtkButton*, gpointer self);
  static void on_destroyed(GtkWidget* dialog, gpointer self);

  const ShellTexts texts_;
  MediaPromptQueue<Ref<WebKitPermissionRequest>> queue_;
  WeakRef<GtkWindow> parent_;
  GtkWindow* dialog_ = nullptr;  // the prompt on screen
};

// Camera and microphone ask the user through `prompts`, naming the site of
// the document on screen (`shown_uri`); refused without asking while the
// engine's address is of another origin (see page_policy.hpp), and when
// there is no window to ask in.
void decide_permission(WebKitPermissionRequest* request, GtkWindow* window,
                       std::string_view shown_uri, std::string_view current_uri,
                       MediaPrompts& prompts);

// A notification permission request, without a prompt: granted when
// `service_page` (a page of the service whose origin the engine was not
// told of ahead, another host under its domain), denied otherwise.
void answer_notification_request(WebKitPermissionRequest* request, bool service_page);

// Without this the engine hides camera and microphone from the page
// altogether, and there would be nothing to ask the user.
void offer_media_devices(WebKitWebView* view);

}  // namespace husk::gtk
