// The shell's print and drag-region scripts, in every top-level document
// from its first moment. They are added after the bridge's own script (the
// bridge is installed first), since both send their requests through it.
#include <string>
#include <string_view>

#include "husk/gtk/behaviour.hpp"

namespace husk::js {
extern const std::string_view print;
extern const std::string_view drag_region;
}  // namespace husk::js

namespace husk::detail {
namespace {

void add_top_frame_script(WebKitUserContentManager* content, std::string_view source) {
  const std::string text(source);
  WebKitUserScript* script =
      webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

void install_page_scripts(WebKitWebView* view) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  add_top_frame_script(content, js::print);
  add_top_frame_script(content, js::drag_region);
}

}  // namespace husk::detail
