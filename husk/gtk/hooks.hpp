#pragma once
// The concerns that window creation and application building wire in, each
// in its own file.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "husk/gtk/shared.hpp"

namespace husk::detail {

// bridge.cpp: page scripts of the shell and the script-message channel.
void install_bridge(AppShared& app, WebviewShared& webview, WebKitWebView* view);
// Adds `source` to every top-level document from its first moment, in the
// page's own world or, when `world` is given, in that script world.
void add_top_frame_script(WebKitUserContentManager* content, const std::string& source,
                          const char* world = nullptr);

// local_scheme.cpp: the "husk" scheme, registered once on the web context.
void register_local_scheme(AppShared& app, WebKitWebContext* context);

// webview_behaviour.cpp: dialogs, new windows, downloads, permissions, input.
void install_webview_behaviour(AppShared& app, WebviewShared& webview, GtkWindow* window,
                               WebKitWebView* view);

// menu_bar.cpp: the default menu bar, built before any window exists.
void install_menu_bar(AppShared& app);
void show_menu_bar(AppShared& app, GtkWindow* window);

}  // namespace husk::detail

namespace husk::detail {

// builtin_commands.cpp: the shell's own command groups, registered as plugins
// in front of the program's plugins.
void register_builtin_groups(AppShared& app);

}  // namespace husk::detail
