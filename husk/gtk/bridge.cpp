#include "husk/gtk/bridge.hpp"

#include <memory>
#include <string_view>

#include "husk/core/gate.hpp"
#include "husk/core/ipc_message.hpp"
#include "husk/core/origin.hpp"
#include "husk/embedded.hpp"
#include "husk/gtk/app_host.hpp"
#include "husk/gtk/webview_host.hpp"

namespace husk::gtk {
namespace {

constexpr const char* kHandlerName = "husk";
constexpr std::string_view kLabelsMarker = "/*@husk-labels@*/ { window: \"\", webview: \"\" }";

std::optional<std::string> string_property(JSCValue* object, const char* name) {
  g_autoptr(JSCValue) value = jsc_value_object_get_property(object, name);
  std::optional<std::string> text;
  if (value && jsc_value_is_string(value)) {
    g_autofree char* utf8 = jsc_value_to_string(value);
    if (utf8) text = utf8;
  }
  return text;
}

// The engine's reply object is a boxed type, counted like an object.
struct ReleaseReply {
  void operator()(WebKitScriptMessageReply* reply) const {
    webkit_script_message_reply_unref(reply);
  }
};
using ReplyRef = std::unique_ptr<WebKitScriptMessageReply, ReleaseReply>;

// One message waiting for its answer; the answer may come after the
// handler has returned, but always on the main thread.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, CallbackIds ids, AppHost& app)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(Ref<JSCContext>::share(context)),
        ids_(ids),
        app_(app.shared_from_this()) {}

  App* app() { return &app_; }

  void answer(const Answer& answer) {
    if (answered_) return;  // a handler that answers twice: the first answer stands
    answered_ = true;
    const std::string text = encode_answer(answer, ids_);
    g_autoptr(JSCValue) value = jsc_value_new_string(context_.get(), text.c_str());
    webkit_script_message_reply_return_value(reply_.get(), value);
  }

 private:
  ReplyRef reply_;
  Ref<JSCContext> context_;
  CallbackIds ids_;
  App app_;
  bool answered_ = false;
};

void dispatch(WebviewHost& webview, BridgeMessage message, const std::string& sender_url,
              std::shared_ptr<PendingReply> pending) {
  AppHost& app = webview.app;
  Invoke invoke;
  invoke.request = {std::move(message.cmd),
                    std::move(message.body),
                    webview.window_label,
                    webview.label,
                    sender_url,
                    webview.committed_uri()};
  invoke.app = pending->app();
  invoke.respond = [pending](Answer answer) { pending->answer(answer); };
  const CommandRoutes routes{app.manifest().authority.get(), &app.plugins(), &app.handler()};
  const Origin origin = message_origin(invoke.request.url, invoke.request.committed_url,
                                       origin_rules(app.manifest()));
  route_command(std::move(invoke), origin, routes);
}

}  // namespace

std::string page_bridge_script(const std::string& window_label, const std::string& webview_label) {
  std::string script(js::bridge);
  const nlohmann::json labels = {{"window", window_label}, {"webview", webview_label}};
  if (auto at = script.find(kLabelsMarker); at != std::string::npos)
    script.replace(at, kLabelsMarker.size(), labels.dump(-1, ' ', true));
  else  // the page still gets its bridge, without knowing which window it is in
    g_debug("webview %s: the bridge script has no labels marker; its labels stay empty",
            webview_label.c_str());
  return script;
}

void open_bridge_channel(WebKitUserContentManager* content) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName,
                                                                         kBridgeWorld);
}

bool answer_script_message(WebviewHost& webview, JSCValue* message,
                           WebKitScriptMessageReply* reply) {
  if (!jsc_value_is_object(message)) return false;
  auto sender_url = string_property(message, "url");
  auto text = string_property(message, "message");
  if (!sender_url || !text) return false;
  DecodedMessage decoded = decode_bridge_message(*text);
  text.reset();  // a large message need not stay while the command runs
  // Without callback ids nobody can be answered: the message is dropped.
  if (!decoded.ids) return false;
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message), *decoded.ids,
                                                webview.app);
  if (!decoded.result) {
    pending->answer(Answer::error(decoded.result.error()));
    return true;
  }
  dispatch(webview, *std::move(decoded.result), *sender_url, std::move(pending));
  return true;
}

}  // namespace husk::gtk
