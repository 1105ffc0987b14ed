#include "husk/gtk/bridge.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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

// A string's UTF-8 text, in the buffer the engine converted it into: a
// message is read there, not copied again.
struct Utf8 {
  std::unique_ptr<char, decltype(&g_free)> buffer{nullptr, g_free};
  std::string_view view() const { return buffer ? std::string_view(buffer.get()) : ""; }
};

Utf8 utf8_of(JSCValue* text) { return {{jsc_value_to_string(text), g_free}}; }

// The string's length as the page's string, asked of the engine: reading it
// converts and copies nothing.
std::size_t utf16_length(JSCValue* text) {
  g_autoptr(JSCValue) length = jsc_value_object_get_property(text, "length");
  if (!length || !jsc_value_is_number(length)) return SIZE_MAX;
  const double units = jsc_value_to_double(length);
  return units >= 0 && units < static_cast<double>(SIZE_MAX) ? static_cast<std::size_t>(units)
                                                             : SIZE_MAX;
}

// The string property `name`, converted only when it fits the limit; the
// value itself otherwise (null when there is no such string).
struct MessagePart {
  Ref<JSCValue> value;
  std::optional<Utf8> text;
};
MessagePart string_part(JSCValue* object, const char* name) {
  auto value = Ref<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return {};
  if (exceeds_message_limit(utf16_length(value.get()))) return {std::move(value), std::nullopt};
  Utf8 text = utf8_of(value.get());
  return {std::move(value), std::move(text)};
}

// The first code units of a string too long to convert: enough for the ids.
std::string head_of(JSCValue* text) {
  g_autoptr(JSCValue) head = jsc_value_object_invoke_method(
      text, "slice", G_TYPE_INT, 0, G_TYPE_INT, static_cast<int>(kIdsHeadLength), G_TYPE_NONE);
  return head && jsc_value_is_string(head) ? std::string(utf8_of(head).view()) : std::string();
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
  // Takes its own hold on the reply, the context and the app, so none depends on the handler's
  // arguments. The app must already be owned by a shared_ptr, or shared_from_this() throws.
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
  // The JSON stands in the script as an object literal: with both labels "main" the marker becomes
  // {"webview":"main","window":"main"}. Quotes in a label are escaped, and so is everything
  // outside ASCII.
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
  MessagePart sender = string_part(message, "url");
  MessagePart text = string_part(message, "message");
  // The bridge's world sends neither part over the limit; anything that
  // does is refused as the whole message would be, from the text's head.
  if (!sender.value || !text.value) return false;
  DecodedMessage decoded = sender.text && text.text ? decode_bridge_message(text.text->view())
                                                    : refuse_oversized(head_of(text.value.get()));
  text = {};  // a large message need not stay while the command runs
  const std::string sender_url(sender.text ? sender.text->view() : std::string_view());
  // Without callback ids nobody can be answered: the message is dropped.
  if (!decoded.ids) return false;
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message), *decoded.ids,
                                                webview.app);
  if (!decoded.result) {
    pending->answer(Answer::error(decoded.result.error()));
    return true;
  }
  dispatch(webview, *std::move(decoded.result), sender_url, std::move(pending));
  return true;
}

}  // namespace husk::gtk
