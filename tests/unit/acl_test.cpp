// The access list: the permission manifests of the built-in groups and the
// opener, the program's grant resolved into the tables the gate reads, and
// resolving access against those tables.
#include <gtest/gtest.h>

#include <set>

#include "husk/core/access_manifests.hpp"
#include "husk/core/acl_grant.hpp"
#include "husk/core/command_key.hpp"
#include "lib/access.hpp"

namespace {

// The granted commands, written out by plugin as the access list names them.
std::set<std::string> expected_keys() {
  // Kept by hand: a table, written as the access list groups it.
  // clang-format off
  const std::pair<const char*, std::vector<const char*>> groups[] = {
      {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
               "husk_version", "version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items",
                "new", "popup", "prepend", "remove", "remove_at", "set_accelerator",
                "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
                "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
                "set_text", "text"}},
      {"opener", {"open_url", "reveal_item_in_dir"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                "resolve_directory"}},
      {"resources", {"close"}},
      {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title",
                "set_tooltip", "set_visible"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position",
                   "webview_size"}},
      {"window", {"available_monitors", "current_monitor", "cursor_position", "get_all_windows",
                  "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top",
                  "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
                  "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
                  "is_resizable", "is_visible", "monitor_from_point", "outer_position",
                  "outer_size", "primary_monitor", "scale_factor", "theme", "title"}},
  };
  // clang-format on
  std::set<std::string> keys;
  // Plugin names here drop the "core:" that the manifests carry, because command keys do too: a
  // permission of "core:demo" for command "a" ends up under "plugin:demo|a". The set also gives
  // the sorted, duplicate-free form that can be compared with the keys of the resolved table.
  for (const auto& [plugin, commands] : groups)
    for (const char* command : commands) keys.insert(husk::plugin_command_key(plugin, command));
  return keys;
}

std::shared_ptr<const husk::Authority> program_authority() {
  auto built = zelt::access_authority();
  if (!built) ADD_FAILURE() << built.error();
  return *built;
}

TEST(AccessList, GrantResolvesToExactlyTheNinetyLocalMainKeys) {
  // Holding the pointer in a local keeps the authority alive for as long as the test reads its
  // tables.
  auto authority = program_authority();
  const husk::ResolvedAccess& resolved = authority->resolved();
  std::set<std::string> keys;
  for (const auto& [key, entries] : resolved.allowed) keys.insert(key);
  const std::set<std::string> expected = expected_keys();
  // Guards the hand-kept table itself: 7 + 4 + 5 + 22 + 2 + 8 + 1 + 11 + 4 + 26 = 90. A command
  // listed twice in one group would vanish in the set and show up here as 89. It is fatal so that
  // the comparison below does not run against a wrong list; granting one more command means
  // changing both the table and this number.
  ASSERT_EQ(expected.size(), 90u);
  EXPECT_EQ(keys, expected);
  // The one entry each command should have: no scope id, the window label "main", no web view
  // patterns, and the local context only.
  const husk::ResolvedEntry only{std::nullopt, {"main"}, {}, husk::ExecutionContext::local()};
  // Comparing whole vectors also catches a command that is granted twice, since a second entry
  // would make the list longer even if it were identical.
  for (const auto& [key, entries] : resolved.allowed)
    EXPECT_EQ(entries, std::vector<husk::ResolvedEntry>{only}) << key;
  EXPECT_TRUE(resolved.denied.empty());
  EXPECT_TRUE(resolved.command_scopes.empty());
  EXPECT_FALSE(resolved.has_app_manifest);
}

TEST(AccessList, OpenerGlobalScopeHoldsTheFourAddressPatternsInOrder) {
  auto authority = program_authority();
  // One plugin with a global scope in the whole grant; the lookups below then show that it is the
  // opener.
  ASSERT_EQ(authority->resolved().global_scopes.size(), 1u);
  const husk::ScopeLists scope = authority->global_scope("opener");
  std::vector<husk::ScopeValue> allow;
  // Each pattern becomes an object with a single "url" member, such as {"url": "mailto:*"}. The
  // lists are compared as vectors, so a change in the order of the patterns fails the test as
  // well.
  for (const char* pattern : {"mailto:*", "tel:*", "http://*", "https://*"})
    allow.push_back(husk::ScopeValue::object({{"url", pattern}}));
  EXPECT_EQ(scope.allow, allow);
  EXPECT_TRUE(scope.deny.empty());
  // A plugin without a global scope answers with two empty lists, not with an error.
  EXPECT_EQ(authority->global_scope("window"), husk::ScopeLists{});
}

TEST(AccessList, ManifestsHoldTheListedPermissionsAndDefaultSets) {
  const husk::PermissionManifests manifests = husk::builtin_access_manifests();
  // The number of permissions per manifest, allow and deny forms both counted: "core:resources"
  // has 2 although its default set lists only "allow-close". The opener's odd 7 fits such pairs
  // plus "allow-default-urls", which names no command.
  const std::pair<const char*, std::size_t> counts[] = {
      {"core", 0},          {"core:app", 28},     {"core:event", 8},     {"core:image", 10},
      {"core:menu", 44},    {"core:path", 16},    {"core:resources", 2}, {"core:tray", 22},
      {"core:webview", 36}, {"core:window", 152}, {"opener", 7}};
  // Equal sizes, together with finding every listed key below, mean that no further manifest can
  // exist unnoticed.
  ASSERT_EQ(manifests.size(), std::size(counts));
  for (const auto& [key, count] : counts) {
    auto it = manifests.find(key);
    // Fatal, because the lines after it dereference the iterator; the check on the default set is
    // fatal for the same reason.
    ASSERT_NE(it, manifests.end()) << key;
    EXPECT_EQ(it->second.permissions.size(), count) << key;
    ASSERT_TRUE(it->second.default_set) << key;
    EXPECT_EQ(it->second.default_set->identifier, "default");
    EXPECT_EQ(it->second.default_set->description, "");
    EXPECT_TRUE(it->second.permission_sets.empty()) << key;
    // The map key and the identifier inside the permission repeat each other and have to stay
    // equal.
    for (const auto& [id, permission] : it->second.permissions)
      EXPECT_EQ(permission.identifier, id);
  }
  // "core" has no permissions of its own. Its default set refers to the default sets of the nine
  // "core:" manifests by their full names, and the order of the list counts in the comparison.
  EXPECT_EQ(manifests.at("core").default_set->permissions,
            (std::vector<std::string>{
                "core:path:default", "core:event:default", "core:window:default",
                "core:webview:default", "core:app:default", "core:image:default",
                "core:resources:default", "core:menu:default", "core:tray:default"}));
  // Names without a manifest prefix refer to the manifest the set belongs to, here "opener".
  EXPECT_EQ(manifests.at("opener").default_set->permissions,
            (std::vector<std::string>{"allow-open-url", "allow-reveal-item-in-dir",
                                      "allow-default-urls"}));
  EXPECT_EQ(manifests.at("core:resources").default_set->permissions,
            std::vector<std::string>{"allow-close"});
}

TEST(AccessList, PermissionPairsAllowOrDenyExactlyTheirCommand) {
  const husk::PermissionManifests manifests = husk::builtin_access_manifests();
  // A reference into the local manifests, which therefore have to outlive it.
  const auto& window = manifests.at("core:window").permissions;
  const husk::Permission& allow = window.at("allow-set-title");
  // Identifiers are written with hyphens and commands with underscores: "allow-set-title" allows
  // "set_title".
  EXPECT_EQ(allow.commands_allow, std::vector<std::string>{"set_title"});
  EXPECT_TRUE(allow.commands_deny.empty());
  const husk::Permission& deny = window.at("deny-internal-toggle-maximize");
  EXPECT_EQ(deny.commands_deny, std::vector<std::string>{"internal_toggle_maximize"});
  EXPECT_TRUE(deny.commands_allow.empty());
  // The scope lists are optional, so this checks that they are absent, not merely empty.
  EXPECT_FALSE(allow.scope.allow || allow.scope.deny || deny.scope.allow);
  // The opener's open_path has its pair, but no default set grants it.
  EXPECT_TRUE(manifests.at("opener").permissions.count("allow-open-path"));
  const husk::Permission& urls = manifests.at("opener").permissions.at("allow-default-urls");
  // With no command to attach to, the patterns of this permission become the opener's global
  // scope. A permission that names a command, like "scoped-a" below, yields a command scope
  // instead.
  EXPECT_TRUE(urls.commands_allow.empty() && urls.commands_deny.empty());
  EXPECT_FALSE(urls.scope.deny);
}

// A small access list of its own, to exercise what the program's grant never does.
husk::PermissionManifests small_manifests() {
  // The positional values of a permission are its identifier, its description, the commands it
  // allows, the commands it denies and its scope. The set "loop" lists itself on purpose, to reach
  // the error for circular sets; it does no harm to the other tests because they never grant it.
  husk::PermissionManifests manifests;
  auto& demo = manifests["core:demo"];
  demo.permissions["allow-a"] = {"allow-a", std::nullopt, {"a"}, {}, {}};
  demo.permissions["allow-b"] = {"allow-b", std::nullopt, {"b"}, {}, {}};
  demo.permissions["deny-b"] = {"deny-b", std::nullopt, {}, {"b"}, {}};
  husk::Permission scoped{"scoped-a", std::nullopt, {"a"}, {}, {}};
  scoped.scope.allow = std::vector<husk::ScopeValue>{husk::ScopeValue::object({{"path", "/x"}})};
  demo.permissions["scoped-a"] = scoped;
  demo.permission_sets["loop"] = {"loop", "", {"loop"}};
  demo.permission_sets["both"] = {"both", "", {"allow-a", "allow-b"}};
  return manifests;
}

TEST(AccessList, GrantsThatCannotResolveSayWhy) {
  // One case for each way a name can fail. In "core:demo:allow-z" the manifest is "core:demo" and
  // the permission "allow-z", so the manifest is found and the permission is not; "allow-a" exists
  // in the demo manifest, but a grant has to say which manifest it means.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"nowhere:default"}, "unknown permission manifest \"nowhere\""},
      {{"core:demo:allow-z"}, "unknown permission \"core:demo:allow-z\""},
      {{"core:demo:loop"}, "permission set \"core:demo:loop\" contains itself"},
      {{"allow-a"}, "permission \"allow-a\" names no manifest"},
  };
  for (const auto& [permissions, error] : cases) {
    husk::Grant grant{{"main"}, {}, {husk::ExecutionContext::local()}, permissions};
    auto resolved = husk::resolve_grants(small_manifests(), {grant});
    // Fatal, since there is no error to read from a result that succeeded.
    ASSERT_FALSE(resolved) << permissions[0];
    EXPECT_EQ(resolved.error(), error);
  }
}

TEST(AccessList, ResolveAccessMatchesLabelsContextsAndDenials) {
  // A grant gives window patterns, web view patterns, contexts and permissions, in that order.
  // These four overlap so that a request can match none, one or two of them.
  husk::Grant local_main{{"main"}, {}, {husk::ExecutionContext::local()}, {"core:demo:both"}};
  husk::Grant by_webview{{}, {"side-*"}, {husk::ExecutionContext::local()}, {"core:demo:allow-a"}};
  husk::Grant remote{
      {"*"}, {}, {husk::ExecutionContext::remote("https://ok.example/*")}, {"core:demo:allow-a"}};
  // Denies "b" for this origin only; locally "b" stays allowed for "main", as a case below checks.
  husk::Grant denial{
      {"*"}, {}, {husk::ExecutionContext::remote("https://bad.example/*")}, {"core:demo:deny-b"}};
  auto resolved = husk::resolve_grants(small_manifests(), {local_main, by_webview, remote, denial});
  ASSERT_TRUE(resolved) << resolved.error();
  const husk::Authority authority(small_manifests(), *resolved);
  const auto local = husk::Origin::local();
  const auto ok = husk::Origin::remote("https://ok.example/page");
  const auto bad = husk::Origin::remote("https://bad.example/page");
  struct Case {
    const char* key;
    const char* window;
    const char* webview;
    husk::Origin origin;
    std::size_t entries;  // 0: nothing
  };
  // A matching window or a matching web view is enough. For window "main" with web view "side-1",
  // local_main matches by window and by_webview by web view, hence 2 entries; for window "other"
  // only the second is left, hence 1. The context has to match too, so the same "main" request
  // from the "ok" origin gets only the remote grant.
  const Case cases[] = {
      {"plugin:demo|a", "main", "main", local, 1},
      {"plugin:demo|a", "mainx", "mainx", local, 0},     // a label pattern matches the whole label
      {"plugin:demo|a", "other", "side-1", local, 1},    // the web view pattern grants
      {"plugin:demo|a", "other", "side-a/b", local, 1},  // "*" also matches "/"
      {"plugin:demo|a", "main", "side-1", local, 2},     // both grants, in table order
      {"plugin:demo|a", "main", "main", ok, 1},          // the remote grant only
      {"plugin:demo|a", "main", "main", bad, 0},
      {"plugin:demo|b", "main", "main", local, 1},
      {"plugin:demo|b", "main", "main", bad, 0},  // denied for that origin
      {"plugin:demo|c", "main", "main", local, 0},
      {"plugin:Demo|a", "main", "main", local, 0},  // keys are case-sensitive
  };
  for (const auto& c : cases) {
    auto entries = authority.resolve_access(c.key, c.window, c.webview, c.origin);
    // A result without a value counts as 0 entries, which is how a refusal is written in the
    // table.
    EXPECT_EQ(entries ? entries->size() : 0u, c.entries)
        << c.key << " " << c.window << "/" << c.webview << " " << c.origin.url;
  }
}

TEST(AccessList, CommandScopesFollowTheEntriesThatNameThem) {
  husk::Grant grant{{"main"}, {}, {husk::ExecutionContext::local()}, {"core:demo:scoped-a"}};
  auto resolved = husk::resolve_grants(small_manifests(), {grant});
  ASSERT_TRUE(resolved) << resolved.error();
  const husk::Authority authority(small_manifests(), *resolved);
  auto entries = authority.resolve_access("plugin:demo|a", "main", "main", husk::Origin::local());
  ASSERT_TRUE(entries);
  // The entry carries only an id; the scope itself is kept apart in the resolved tables, so the id
  // has to be set for command_scopes to find it.
  ASSERT_TRUE((*entries)[0].scope_id);
  const husk::ScopeLists scopes = authority.command_scopes(*entries);
  EXPECT_EQ(scopes.allow,
            std::vector<husk::ScopeValue>{husk::ScopeValue::object({{"path", "/x"}})});
  // A scope that belongs to a command must not leak into the plugin's global scope, where it would
  // no longer be tied to that command.
  EXPECT_TRUE(authority.global_scope("demo").allow.empty());
}

}  // namespace
