/*
 * Turns a fixed table of command names into permission manifests, so that a grant can name a
 * single permission or a whole default set. Each command gets an allow and a deny permission, and
 * a group's default set lists the allow names of its default commands. Sets hold names, not
 * permissions, so a name in a set must be spelled exactly like its key in the map. The "core"
 * entry holds no permissions and only points at the other core groups' default sets, while the
 * opener's manifest gains a URL scope once its table row has been built.
 */
#include "husk/core/access_manifests.hpp"

#include <algorithm>
#include <initializer_list>

namespace husk {
namespace {

// One command group: the commands its default set allows (in the set's
// order) and the commands that only have permissions of their own.
struct Group {
  // Becomes the key in the returned map. The core groups are also named in core_manifest as this
  // key plus ":default", so a renamed or added core group needs a change there too.
  const char* key;
  std::initializer_list<const char*> defaults;
  // These get the same allow and deny pair as the defaults, but the default set names neither, so
  // a grant has to ask for them explicitly.
  std::initializer_list<const char*> others;
};

// Kept by hand: a table, one group a row as the manifests have it.
// clang-format off
const Group kGroups[] = {
    {"core:app",
     {"version", "name", "husk_version", "identifier", "bundle_type", "register_listener",
      "remove_listener"},
     {"app_hide", "app_show", "default_window_icon", "fetch_data_store_identifiers",
      "remove_data_store", "set_app_theme", "set_dock_visibility"}},
    {"core:event", {"listen", "unlisten", "emit", "emit_to"}, {}},
    {"core:image", {"new", "from_bytes", "from_path", "rgba", "size"}, {}},
    {"core:menu",
     {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
      "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled",
      "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp",
      "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon"},
     {}},
    {"core:path",
     {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute"},
     {}},
    {"core:resources", {"close"}, {}},
    {"core:tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
      "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_show_menu_on_left_click"},
     {}},
    {"core:webview",
     {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"},
     {"clear_all_browsing_data", "create_webview", "create_webview_window", "print", "reparent",
      "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
      "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close",
      "webview_hide", "webview_show"}},
    {"core:window",
     {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size",
      "outer_size", "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated",
      "is_resizable", "is_maximizable", "is_minimizable", "is_closable", "is_visible",
      "is_enabled", "title", "current_monitor", "primary_monitor", "monitor_from_point",
      "available_monitors", "cursor_position", "theme", "is_always_on_top",
      "internal_toggle_maximize"},
     {"center", "close", "create", "destroy", "hide", "maximize", "minimize",
      "request_user_attention", "set_always_on_bottom", "set_always_on_top",
      "set_background_color", "set_badge_count", "set_badge_label", "set_closable",
      "set_content_protected", "set_cursor_grab", "set_cursor_icon", "set_cursor_position",
      "set_cursor_visible", "set_decorations", "set_effects", "set_enabled", "set_focus",
      "set_focusable", "set_fullscreen", "set_icon", "set_ignore_cursor_events", "set_max_size",
      "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon", "set_position",
      "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size",
      "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title",
      "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging",
      "start_resize_dragging", "toggle_maximize", "unmaximize", "unminimize"}},
    {"opener", {"open_url", "reveal_item_in_dir"}, {"open_path"}},
};
// clang-format on

// The opener's default addresses: mail, telephone and web.
const char* const kDefaultUrls[] = {"mailto:*", "tel:*", "http://*", "https://*"};

// Only permission names are hyphenated; the command inside a permission keeps its underscores.
// "emit_to" therefore gives "allow-emit-to" and "deny-emit-to", both of which still hold
// "emit_to".
std::string hyphenated(std::string name) {
  std::replace(name.begin(), name.end(), '_', '-');
  return name;
}

// Stores by key, so a command listed twice in one group just overwrites its own pair with an equal
// one.
void add_pair(PermissionManifest& manifest, const std::string& command) {
  const std::string allow = "allow-" + hyphenated(command);
  const std::string deny = "deny-" + hyphenated(command);
  manifest.permissions[allow] = Permission{allow, std::nullopt, {command}, {}, {}};
  manifest.permissions[deny] = Permission{deny, std::nullopt, {}, {command}, {}};
}

// For the opener row this makes six permissions, two for each of its three commands, but a default
// set of only "allow-open-url" and "allow-reveal-item-in-dir". "open_path" is left out of that
// set.
PermissionManifest group_manifest(const Group& group) {
  PermissionManifest manifest;
  PermissionSet defaults{"default", "", {}};
  for (const char* command : group.defaults) {
    add_pair(manifest, command);
    defaults.permissions.push_back("allow-" + hyphenated(command));
  }
  for (const char* command : group.others) add_pair(manifest, command);
  manifest.default_set = std::move(defaults);
  return manifest;
}

// Needs a manifest whose default set is already filled in, since the last line dereferences it
// unchecked; group_manifest always sets it.
void add_default_urls(PermissionManifest& opener) {
  std::vector<ScopeValue> allow;
  for (const char* pattern : kDefaultUrls) allow.push_back({{"url", pattern}});
  // This permission lists no commands, only an allow scope with one "url" entry per pattern. It
  // says which addresses are in scope, while "allow-open-url" names the command itself.
  opener.permissions["allow-default-urls"] =
      Permission{"allow-default-urls", std::nullopt, {}, {}, {std::move(allow), std::nullopt}};
  // Being in the default set, the scope comes along with "opener:default" without being named
  // separately.
  opener.default_set->permissions.push_back("allow-default-urls");
}

PermissionManifest core_manifest() {
  PermissionManifest core;
  core.default_set =
      PermissionSet{"default",
                    "",
                    {"core:path:default", "core:event:default", "core:window:default",
                     "core:webview:default", "core:app:default", "core:image:default",
                     "core:resources:default", "core:menu:default", "core:tray:default"}};
  return core;
}

}  // namespace

PermissionManifests builtin_access_manifests() {
  PermissionManifests manifests;
  manifests["core"] = core_manifest();
  for (const auto& group : kGroups) manifests[group.key] = group_manifest(group);
  // Has to follow the loop, which assigns whole manifests and would otherwise replace the one
  // extended here.
  add_default_urls(manifests["opener"]);
  return manifests;
}

}  // namespace husk
