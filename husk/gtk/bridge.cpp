// The script bridge of a web view: the shell's page scripts, and the native
// end of the channel through which page script sends commands.
//
// The message handler is registered in a script world of the shell's own,
// where only bridge_world.js runs, and only in top-level documents: frames
// get no bridge. Each message carries the address of the document that sent
// it, read in that world; the request counts as local only when that
// address and the last document committed in the view (tracked on the main
// thread) both are. During a navigation the view's current URI already
// names the page being loaded, and a message of the old page can even be
// handled after the new one has committed, so neither alone can say who sent it.
#include <memory>
#include <string_view>

#include "husk/core/gate.hpp"
#include "husk/core/ipc_message.hpp"
#include "husk/core/origin.hpp"
#include "husk/gtk/hooks.hpp"

namespace husk::js {
extern const std::string_view bridge;
extern const std::string_view bridge_world;
}  // namespace husk::js

namespace husk::detail {
namespace {

constexpr const char* kHandlerName = "husk";
constexpr const char* kBridgeWorld = "husk-bridge";
constexpr std::string_view kLabelsMarker = "/*@husk-labels@*/ { window: \"\", webview: \"\" }";

// bridge.js with this web view's labels in place of its placeholder.
std::string page_bridge_script(const WebviewShared& webview) {
  std::string script(js::bridge);
  const nlohmann::json labels = {{"window", webview.window_label}, {"webview", webview.label}};
  if (auto at = script.find(kLabelsMarker); at != std::string::npos)
    script.replace(at, kLabelsMarker.size(), labels.dump(-1, ' ', true));
  return script;
}

std::optional<std::string> string_property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::optional<std::string> text;
  if (value && jsc_value_is_string(value)) {
    char* utf8 = jsc_value_to_string(value);
    if (utf8) text = utf8;
    g_free(utf8);
  }
  if (value) g_object_unref(value);
  return text;
}

// One message waiting for its answer; the answer may come after the
// handler has returned, but always on the main thread.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, CallbackIds ids, AppShared& app)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))),
        ids_(ids),
        app_(std::shared_ptr<AppShared>(std::shared_ptr<AppShared>{}, &app)) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  App* app() { return &app_; }

  void answer(const Answer& answer) {
    if (answered_) return;  // a handler that answers twice: the first answer stands
    answered_ = true;
    const std::string text = encode_answer(answer, ids_);
    JSCValue* value = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  CallbackIds ids_;
  App app_;
  bool answered_ = false;
};

void dispatch(WebviewShared& webview, BridgeMessage message, const std::string& sender_url,
              std::shared_ptr<PendingReply> pending) {
  AppShared& app = *webview.app;
  Invoke invoke;
  invoke.request = {std::move(message.cmd), std::move(message.body), webview.window_label,
                    webview.label, sender_url};
  invoke.app = pending->app();
  invoke.respond = [pending](Answer answer) { pending->answer(answer); };
  const CommandRoutes routes{app.manifest.authority.get(), &app.plugins, &app.handler};
  const Origin origin = message_origin(sender_url, webview.committed_uri, origin_rules(app.manifest));
  route_command(std::move(invoke), origin, routes);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto& webview = *static_cast<WebviewShared*>(data);
  if (!jsc_value_is_object(message)) return FALSE;
  auto sender_url = string_property(message, "url");
  auto text = string_property(message, "message");
  if (!sender_url || !text) return FALSE;
  DecodedMessage decoded = decode_bridge_message(*text);
  text.reset();  // a large message need not stay while the command runs
  // Without callback ids nobody can be answered: the message is dropped.
  if (!decoded.ids) return FALSE;
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message),
                                                *decoded.ids, *webview.app);
  if (!decoded.result) {
    pending->answer(Answer::error(decoded.result.error()));
    return TRUE;
  }
  dispatch(webview, *std::move(decoded.result), *sender_url, std::move(pending));
  return TRUE;
}

}  // namespace

void add_top_frame_script(WebKitUserContentManager* content, const std::string& source,
                          const char* world) {
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

void install_bridge(AppShared& app, WebviewShared& webview, WebKitWebView* view) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  g_signal_connect(content, "script-message-with-reply-received::husk", G_CALLBACK(on_message),
                   &webview);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName,
                                                                         kBridgeWorld);
  add_top_frame_script(content, std::string(js::bridge_world), kBridgeWorld);
  add_top_frame_script(content, page_bridge_script(webview), nullptr);
  for (const auto& plugin : app.plugins)
    if (!plugin.page_script.empty()) add_top_frame_script(content, plugin.page_script, nullptr);
}

}  // namespace husk::detail
