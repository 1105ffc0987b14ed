// The shell's print and drag-region scripts, in every top-level document
// from its first moment. They are added after the bridge's own script (the
// bridge is installed first), since both send their requests through it.
#include <string>
#include <string_view>

#include "husk/embedded.hpp"
#include "husk/gtk/behaviour.hpp"
#include "husk/gtk/hooks.hpp"

namespace husk::detail {

void install_page_scripts(WebKitWebView* view) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  add_top_frame_script(content, std::string(js::print));
  add_top_frame_script(content, std::string(js::drag_region));
}

}  // namespace husk::detail
