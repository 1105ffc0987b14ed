#pragma once
// The pages' notifications on the desktop: the engine's permission list,
// each notification handed to the desktop through GNotification under the
// application's id, withdrawn when its page closes it or goes, and a
// click on it, which raises the window and tells the page. The decisions
// are husk/core/notifications.hpp's; this file acts on them.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "husk/core/notifications.hpp"
#include "husk/gtk/gobject_ref.hpp"

namespace husk {
class AppHost;
}

namespace husk::gtk {

class DesktopNotifications {
 public:
  // Hooks into the engine's shared context and the application: the
  // permission list for each new web process, the click action, and the
  // activation tokens of the desktop's notification server. Before the
  // application registers.
  DesktopNotifications(AppHost& app, NotifyingSites sites);
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  // Whether the page at `url` may show notifications.
  bool allows(std::string_view url) const;
  // Into every frame of a view's documents: in the service's, the script
  // that cuts a notification's texts before the engine copies them into the
  // program; in every other site's, the one by which such a page reads that
  // it may not notify.
  void add_page_scripts(WebKitUserContentManager* content) const;
  // A page's navigator.permissions.query() for notifications: "granted"
  // for the service's pages, "denied" for the rest (which the engine hands
  // the page as "prompt"; the script above answers for those). False for
  // queries of other permissions, which keep the engine's answer.
  bool answer_query(WebKitPermissionStateQuery* query) const;

  // The engine's show-notification of the web view labelled `page`, whose
  // document is at `url`: shown on the desktop when the page may notify.
  // True when the notification was taken (the engine shows nothing itself).
  bool show(std::string_view page, std::string_view url, WebKitNotification* notification);
  // The page's window has gone: its notifications leave the desktop.
  void page_gone(std::string_view page);

 private:
  static void on_initialize_permissions(WebKitWebContext* context, gpointer self);
  static void on_closed(WebKitNotification* notification, gpointer self);
  static void on_click(GSimpleAction* action, GVariant* target, gpointer self);
  static void on_server_signal(GDBusConnection*, const char* sender, const char* path,
                               const char* interface, const char* signal, GVariant* parameters,
                               gpointer self);
  static gboolean withdraw_due(gpointer self);
  void schedule_withdrawals();
  void forget(std::uint64_t id);
  void raise_window_of(std::string_view page, const std::optional<std::string>& token);

  AppHost& app_;
  NotifyingSites sites_;
  NotificationBook book_;
  ClickTokens tokens_;
  // The engine's notifications that are on the desktop, by the engine's id,
  // with the page each came from.
  struct Held {
    Ref<WebKitNotification> notification;
    std::string page;
  };
  std::map<std::uint64_t, Held> held_;
  guint withdraw_source_ = 0;  // the next withdrawals that are due
  gulong initialize_handler_ = 0;
  guint server_subscription_ = 0;
  Ref<GDBusConnection> bus_;
};

}  // namespace husk::gtk
