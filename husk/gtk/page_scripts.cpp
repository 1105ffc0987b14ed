/*
 * Registers the shell's scripts with a view's content manager, for the top frame only and at
 * document start. One helper builds and adds each script, and the order of the calls is the order
 * in which scripts of one world run.
 */
#include "husk/gtk/page_scripts.hpp"

#include "husk/embedded.hpp"
#include "husk/gtk/bridge.hpp"

namespace husk::gtk {
namespace {

// In the page's own world or, when `world` is given, in that script world.
void add_top_frame_script(WebKitUserContentManager* content, const std::string& source,
                          const char* world = nullptr) {
  g_autoptr(WebKitUserScript) script =
      world ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  // The manager takes its own reference, so the local one may be dropped on return.
  webkit_user_content_manager_add_script(content, script);
}

}  // namespace

void add_page_scripts(WebKitUserContentManager* content, const std::string& bridge_script,
                      const std::vector<Plugin>& plugins) {
  add_top_frame_script(content, std::string(js::bridge_world), kBridgeWorld);
  add_top_frame_script(content, bridge_script);
  // Added after the bridge script, so a plugin's script can count on it having run.
  for (const auto& plugin : plugins)
    if (!plugin.page_script.empty()) add_top_frame_script(content, plugin.page_script);
  add_top_frame_script(content, std::string(js::print));
  add_top_frame_script(content, std::string(js::drag_region));
}

}  // namespace husk::gtk
