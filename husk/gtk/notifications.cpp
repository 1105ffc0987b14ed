#include "husk/gtk/notifications.hpp"

#include <utility>

#include "husk/embedded.hpp"
#include "husk/gtk/app_host.hpp"
#include "husk/gtk/webview_host.hpp"

namespace husk::gtk {
namespace {

constexpr const char* kClickAction = "notification-clicked";
constexpr const char* kServerName = "org.freedesktop.Notifications";
constexpr const char* kServerPath = "/org/freedesktop/Notifications";

// The engine keeps a list of origins and whether each may notify; the page
// reads it as Notification.permission, and an origin on it is never the
// subject of a permission request.
GList* security_origins(const std::vector<std::string>& origins) {
  GList* list = nullptr;
  for (const auto& origin : origins)
    list = g_list_prepend(list, webkit_security_origin_new_for_uri(origin.c_str()));
  return g_list_reverse(list);
}

void free_security_origins(GList* list) {
  g_list_free_full(list, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

}  // namespace

DesktopNotifications::DesktopNotifications(AppHost& app, NotifyingSites sites)
    : app_(app), sites_(std::move(sites)) {
  initialize_handler_ =
      g_signal_connect(webkit_web_context_get_default(), "initialize-notification-permissions",
                       G_CALLBACK(on_initialize_permissions), this);
  // Its target names the notification; the application exports it on the
  // session bus, where the desktop's service (and anyone else) activates it.
  g_autoptr(GSimpleAction) click = g_simple_action_new(kClickAction, G_VARIANT_TYPE_STRING);
  g_signal_connect(click, "activate", G_CALLBACK(on_click), this);
  g_action_map_add_action(G_ACTION_MAP(app_.gapp()), G_ACTION(click));
}

DesktopNotifications::~DesktopNotifications() {
  g_signal_handler_disconnect(webkit_web_context_get_default(), initialize_handler_);
  g_action_map_remove_action(G_ACTION_MAP(app_.gapp()), kClickAction);
  if (withdraw_source_) g_source_remove(withdraw_source_);
  if (server_subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), server_subscription_);
  for (auto& [id, held] : held_)
    g_signal_handlers_disconnect_by_data(held.notification.get(), this);
}

bool DesktopNotifications::allows(std::string_view url) const {
  return sites_.includes && sites_.includes(url);
}

void DesktopNotifications::add_page_scripts(WebKitUserContentManager* content) const {
  std::vector<const char*> patterns;
  for (const auto& pattern : sites_.service_patterns) patterns.push_back(pattern.c_str());
  patterns.push_back(nullptr);
  const std::string bounds(js::notification_bounds);
  const std::string refusal(js::notification_refusal);
  g_autoptr(WebKitUserScript) service =
      webkit_user_script_new(bounds.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, patterns.data(), nullptr);
  g_autoptr(WebKitUserScript) others =
      webkit_user_script_new(refusal.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, patterns.data());
  webkit_user_content_manager_add_script(content, service);
  webkit_user_content_manager_add_script(content, others);
}

bool DesktopNotifications::answer_query(WebKitPermissionStateQuery* query) const {
  if (g_strcmp0(webkit_permission_state_query_get_name(query), "notifications") != 0) return false;
  WebKitSecurityOrigin* origin = webkit_permission_state_query_get_security_origin(query);
  g_autofree char* text = origin ? webkit_security_origin_to_string(origin) : nullptr;
  const bool granted = text && allows(std::string(text) + "/");
  webkit_permission_state_query_finish(
      query, granted ? WEBKIT_PERMISSION_STATE_GRANTED : WEBKIT_PERMISSION_STATE_DENIED);
  return true;
}

void DesktopNotifications::on_initialize_permissions(WebKitWebContext* context, gpointer self) {
  auto* notifications = static_cast<DesktopNotifications*>(self);
  GList* granted = security_origins(notifications->sites_.granted_origins);
  webkit_web_context_initialize_notification_permissions(context, granted, nullptr);
  free_security_origins(granted);
}

bool DesktopNotifications::show(std::string_view page, std::string_view url,
                                WebKitNotification* notification) {
  const std::uint64_t id = webkit_notification_get_id(notification);
  if (!allows(url)) {
    // Only a page the engine let notify gets here; a page of another site
    // never reaches the desktop, and the engine must not show it itself.
    g_debug("notification from %.*s dropped: not the service's page", static_cast<int>(url.size()),
            url.data());
    webkit_notification_close(notification);
    return true;
  }
  GApplication* application = G_APPLICATION(app_.gapp());
  GDBusConnection* bus = g_application_get_dbus_connection(application);
  if (bus && !server_subscription_) {
    // Before the first notification, so before GLib's own subscription:
    // the server's token for a click reaches us before the click does.
    bus_ = Ref<GDBusConnection>::share(bus);
    server_subscription_ = g_dbus_connection_signal_subscribe(
        bus, kServerName, kServerName, nullptr, kServerPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        on_server_signal, this, nullptr);
  }
  const char* tag = webkit_notification_get_tag(notification);
  auto shown = book_.show(id, page, tag ? tag : "", NotificationBook::Clock::now());
  if (!shown.evicted.empty()) schedule_withdrawals();
  for (std::uint64_t evicted : shown.evicted) {
    auto it = held_.find(evicted);
    if (it == held_.end()) continue;
    Ref<WebKitNotification> old = std::move(it->second.notification);
    held_.erase(it);
    g_signal_handlers_disconnect_by_data(old.get(), this);
    webkit_notification_close(old.get());  // the page hears it went
  }
  if (!held_.count(id)) {
    g_signal_connect(notification, "closed", G_CALLBACK(on_closed), this);
    held_.emplace(id, Held{Ref<WebKitNotification>::share(notification), std::string(page)});
  }
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  g_autoptr(GNotification) desktop =
      g_notification_new(bounded_text(title ? title : "", kTitleLimit).c_str());
  if (body && *body) g_notification_set_body(desktop, bounded_text(body, kBodyLimit).c_str());
  // The engine hands over no icon of the page's: the application's own.
  g_autoptr(GIcon) icon = g_themed_icon_new(g_application_get_application_id(application));
  g_notification_set_icon(desktop, icon);
  g_notification_set_default_action_and_target(
      desktop, (std::string("app.") + kClickAction).c_str(), "s", shown.desktop_id.c_str());
  g_application_send_notification(application, shown.desktop_id.c_str(), desktop);
  return true;
}

void DesktopNotifications::page_gone(std::string_view page) {
  GApplication* application = G_APPLICATION(app_.gapp());
  const auto gone = book_.page_gone(page);
  for (const auto& desktop_id : gone)
    g_application_withdraw_notification(application, desktop_id.c_str());
  std::erase_if(held_, [&](auto& item) {
    if (item.second.page != page) return false;
    g_signal_handlers_disconnect_by_data(item.second.notification.get(), this);
    return true;
  });
  // The last window going ends the process at once: the withdrawals must
  // have left by then, or the desktop keeps notifications of a page that
  // is gone, to be clicked in vain.
  if (GDBusConnection* bus = g_application_get_dbus_connection(application); bus && !gone.empty())
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

void DesktopNotifications::forget(std::uint64_t id) {
  auto it = held_.find(id);
  if (it == held_.end()) return;
  g_signal_handlers_disconnect_by_data(it->second.notification.get(), this);
  held_.erase(it);
}

void DesktopNotifications::on_closed(WebKitNotification* notification, gpointer self) {
  auto* notifications = static_cast<DesktopNotifications*>(self);
  const std::uint64_t id = webkit_notification_get_id(notification);
  const bool ours = notifications->book_.close(id, NotificationBook::Clock::now());
  notifications->forget(id);
  if (ours) notifications->schedule_withdrawals();
}

// A withdrawal waits at least for the main loop's next turn (the engine
// closes a notification just before it shows the next one with the same
// tag, which takes the desktop's notification over) and until the desktop
// has had the notification a moment (see NotificationBook).
void DesktopNotifications::schedule_withdrawals() {
  const auto next = book_.next_due();
  if (!next) return;
  const auto wait =
      std::chrono::duration_cast<std::chrono::milliseconds>(*next - NotificationBook::Clock::now());
  const guint ms = wait.count() > 0 ? static_cast<guint>(wait.count()) + 1 : 0;
  if (withdraw_source_) g_source_remove(withdraw_source_);
  withdraw_source_ = g_timeout_add(ms, withdraw_due, this);
}

gboolean DesktopNotifications::withdraw_due(gpointer self) {
  auto* notifications = static_cast<DesktopNotifications*>(self);
  notifications->withdraw_source_ = 0;
  for (const auto& desktop_id : notifications->book_.due(NotificationBook::Clock::now()))
    g_application_withdraw_notification(G_APPLICATION(notifications->app_.gapp()),
                                        desktop_id.c_str());
  notifications->schedule_withdrawals();
  return G_SOURCE_REMOVE;
}

void DesktopNotifications::on_server_signal(GDBusConnection*, const char*, const char*, const char*,
                                            const char* signal, GVariant* parameters,
                                            gpointer self) {
  auto& tokens = static_cast<DesktopNotifications*>(self)->tokens_;
  if (g_str_equal(signal, "ActivationToken") &&
      g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    guint32 server_id = 0;
    const char* token = nullptr;
    g_variant_get(parameters, "(u&s)", &server_id, &token);
    tokens.token(server_id, token);
  } else if (g_str_equal(signal, "ActionInvoked") &&
             g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    guint32 server_id = 0;
    g_variant_get(parameters, "(u&s)", &server_id, nullptr);
    tokens.action_invoked(server_id);
  }
}

void DesktopNotifications::on_click(GSimpleAction*, GVariant* target, gpointer self) {
  auto* notifications = static_cast<DesktopNotifications*>(self);
  auto token = notifications->tokens_.take();
  const char* desktop_id = g_variant_get_string(target, nullptr);
  auto id = notifications->book_.clicked(desktop_id);
  auto held = id ? notifications->held_.find(*id) : notifications->held_.end();
  if (held == notifications->held_.end()) {
    // Anyone on the session bus may activate the application's actions.
    g_debug("notification click for %s refused: no such notification", desktop_id);
    return;
  }
  // The notification may go while the window comes up: hold it.
  Ref<WebKitNotification> notification = held->second.notification;
  notifications->raise_window_of(held->second.page, token);
  webkit_notification_clicked(notification.get());
}

// As a later start of the program does (run_loop.cpp): the desktop's token
// goes to the toolkit the way a start's platform data does, and the
// window is presented with it; under Wayland only a window presented with
// a token the desktop gave may take the focus.
void DesktopNotifications::raise_window_of(std::string_view page,
                                           const std::optional<std::string>& token) {
  auto host = app_.webview(page);
  auto window = host ? host->window() : Ref<GtkWindow>();
  if (!window) return;
  GApplication* application = G_APPLICATION(app_.gapp());
  GApplicationClass* klass = G_APPLICATION_GET_CLASS(application);
  g_autoptr(GVariant) platform_data = nullptr;
  if (token) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&builder, "{sv}", "activation-token",
                          g_variant_new_string(token->c_str()));
    g_variant_builder_add(&builder, "{sv}", "desktop-startup-id",
                          g_variant_new_string(token->c_str()));
    platform_data = g_variant_ref_sink(g_variant_builder_end(&builder));
    if (klass->before_emit) klass->before_emit(application, platform_data);
  }
  gtk_window_present(window.get());
  if (platform_data && klass->after_emit) klass->after_emit(application, platform_data);
}

}  // namespace husk::gtk
