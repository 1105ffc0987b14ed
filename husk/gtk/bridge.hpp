#pragma once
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
#include <webkit/webkit.h>

#include <string>

namespace husk {
class WebviewHost;
}

namespace husk::gtk {

// The script world of the bridge's own half, where only bridge_world.js runs.
inline constexpr const char* kBridgeWorld = "husk-bridge";

// bridge.js with the window's and the web view's labels put in.
std::string page_bridge_script(const std::string& window_label, const std::string& webview_label);

// Registers the native end of the channel in the bridge's world; its
// messages arrive as the content manager's "script-message-with-reply-received::husk".
void open_bridge_channel(WebKitUserContentManager* content);

// Decodes one message and routes the command through the gate; false when
// the message is dropped (nobody could be answered).
bool answer_script_message(WebviewHost& webview, JSCValue* message,
                           WebKitScriptMessageReply* reply);

}  // namespace husk::gtk
