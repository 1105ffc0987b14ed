// The command gate: which requests it refuses, with which text, and where
// the ones it passes go. Run against the program's own access list.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "husk/core/command_key.hpp"
#include "husk/core/gate.hpp"
#include "husk/core/origin.hpp"
#include "lib/access.hpp"

namespace {

std::shared_ptr<const husk::Authority> program_authority() { return *zelt::access_authority(); }

// Where a passed request ended up.
struct Trace {
  // Stays empty both when the gate refuses a request and when it passes one that nobody claims;
  // only the answer text tells the two apart.
  std::string target;  // "plugin <name> <command>", "handler", or empty
  fixtures::Answers answers;
  // A copy of the entries the request carried when a plugin claimed it; stays empty if it carried
  // none or no plugin took it.
  std::vector<husk::ResolvedEntry> entries;
};

// Plugins standing in for the shell's groups: each claims any command,
// except that "window" knows only "title", "internal_toggle_maximize" and
// "start_dragging".
std::vector<husk::Plugin> recording_plugins(Trace& trace) {
  std::vector<husk::Plugin> plugins;
  for (const char* name : {"path", "event", "window", "webview", "app", "resources", "image",
                           "menu", husk::kChannelPlugin, "opener"}) {
    husk::Plugin plugin;
    plugin.name = name;
    // The name is copied into a string the closure owns, while the trace is held by reference and
    // so has to outlive every call of the plugin.
    plugin.handle = [&trace, name = std::string(name)](husk::Invoke& invoke,
                                                       const std::string& command) {
      // Declining leaves both the trace and the answer untouched, so that the router gives the
      // "not found" answer that the plugin:window|is_minimized case expects.
      if (name == "window" && command != "title" && command != "internal_toggle_maximize" &&
          command != "start_dragging")
        return false;
      trace.target = "plugin " + name + " " + command;
      if (invoke.acl) trace.entries = *invoke.acl;
      // A plugin that claims a command also answers it; the access list test counts answers and
      // wants exactly one per request.
      invoke.respond(husk::Answer::success("from " + name));
      return true;
    };
    plugins.push_back(std::move(plugin));
  }
  return plugins;
}

// The program's handler: knows only open_in_browser.
husk::CommandHandler recording_handler(Trace& trace) {
  return [&trace](husk::Invoke& invoke) {
    // The comparison is exact, so "Open_in_browser" and "open_in_browser " with a trailing space
    // are both declined here and end in a "not found" answer naming the text as sent.
    if (invoke.request.cmd != "open_in_browser") return false;
    trace.target = "handler";
    invoke.respond(husk::Answer::success(nullptr));
    return true;
  };
}

Trace route(const husk::Authority* authority, const std::string& cmd, const husk::Origin& origin,
            const std::string& window = "main", const std::string& webview = "main") {
  Trace trace;
  auto plugins = recording_plugins(trace);
  auto handler = recording_handler(trace);
  husk::Invoke invoke = fixtures::recorded(
      {cmd, nlohmann::json::object(), window, webview, origin.url, origin.url}, trace.answers);
  husk::route_command(std::move(invoke), origin, {authority, &plugins, &handler});
  return trace;
}

const husk::Origin kSite = husk::Origin::remote("https://www.quillon.net/home");
const husk::Origin kLocal = husk::Origin::local();

// Each row is read in one of three ways: refusal set means the gate stopped the request, error set
// means it passed but nobody carried it out, and neither means the target answered with success.
TEST(Gate, DecidesEachRequestOfTheAccessList) {
  auto authority = program_authority();
  struct Case {
    const char* cmd;
    husk::Origin origin;
    const char* window;
    const char* refusal;  // nullptr: passed
    const char* target;   // where it went when passed
    const char* error;    // the error answer of a passed request, if any
  };
  // Two failures that look alike differ in their text. "plugin:tray|new" is granted but has no
  // plugin, so the answer names only the part after the bar, "Command new not found";
  // "plugin:window|title " with a trailing space matches no grant and is refused under its whole
  // name, the space included.
  const Case cases[] = {
      // The service's pages reach the program's command and the channel fetch only.
      {"open_in_browser", kSite, "main", nullptr, "handler", nullptr},
      {"plugin:window|title", kSite, "main", "Command plugin:window|title not allowed by ACL", "",
       nullptr},
      {"plugin:opener|open_url", kSite, "main", "Command plugin:opener|open_url not allowed by ACL",
       "", nullptr},
      {"plugin:window|internal_toggle_maximize", kSite, "main",
       "Command plugin:window|internal_toggle_maximize not allowed by ACL", "", nullptr},
      {"plugin:__HUSK_CHANNEL__|fetch", kSite, "main", nullptr, "plugin __HUSK_CHANNEL__ fetch",
       nullptr},
      {"plugin:__HUSK_CHANNEL__|fetch", kLocal, "other", nullptr, "plugin __HUSK_CHANNEL__ fetch",
       nullptr},
      // Local pages in `main` get the granted keys, nothing else.
      {"plugin:window|title", kLocal, "main", nullptr, "plugin window title", nullptr},
      {"plugin:window|internal_toggle_maximize", kLocal, "main", nullptr,
       "plugin window internal_toggle_maximize", nullptr},
      {"plugin:opener|open_url", kLocal, "main", nullptr, "plugin opener open_url", nullptr},
      {"plugin:window|title", kLocal, "other", "Command plugin:window|title not allowed by ACL", "",
       nullptr},
      {"plugin:window|title", kLocal, "Main", "Command plugin:window|title not allowed by ACL", "",
       nullptr},
      {"plugin:webview|print", kLocal, "main", "Command plugin:webview|print not allowed by ACL",
       "", nullptr},
      {"plugin:webview|set_webview_zoom", kLocal, "main",
       "Command plugin:webview|set_webview_zoom not allowed by ACL", "", nullptr},
      {"plugin:window|start_dragging", kLocal, "main",
       "Command plugin:window|start_dragging not allowed by ACL", "", nullptr},
      {"plugin:opener|open_path", kLocal, "main",
       "Command plugin:opener|open_path not allowed by ACL", "", nullptr},
      // Names the gate looks up whole, as sent.
      {"plugin:window", kLocal, "main", "Command plugin:window not allowed by ACL", "", nullptr},
      {"plugin:", kLocal, "main", "Command plugin: not allowed by ACL", "", nullptr},
      {"plugin:opener|open_url|x", kLocal, "main",
       "Command plugin:opener|open_url|x not allowed by ACL", "", nullptr},
      {"plugin:window|title ", kLocal, "main", "Command plugin:window|title  not allowed by ACL",
       "", nullptr},
      // Not "plugin:" exactly: an application command, which the handler does not know.
      {"Plugin:window|title", kSite, "main", nullptr, "", "Command Plugin:window|title not found"},
      {"Open_in_browser", kSite, "main", nullptr, "", "Command Open_in_browser not found"},
      {"open_in_browser ", kSite, "main", nullptr, "", "Command open_in_browser  not found"},
      {"", kSite, "main", nullptr, "", "Command  not found"},
      // Granted, but no plugin of that name: the command name after the bar.
      {"plugin:tray|new", kLocal, "main", nullptr, "", "Command new not found"},
      // Granted and the plugin exists, but does not carry the command.
      {"plugin:window|is_minimized", kLocal, "main", nullptr, "", "Command is_minimized not found"},
  };
  for (const auto& c : cases) {
    // The webview label keeps its default "main" in every row, so the rows with "other" and "Main"
    // show that the window label alone decides, and that its case counts.
    Trace trace = route(authority.get(), c.cmd, c.origin, c.window);
    const std::string what = std::string(c.cmd) + " from " +
                             (c.origin.is_local() ? "local" : "remote") + " in " + c.window;
    // Stops the test here if there was no answer, since the checks below read the last one; a
    // second answer to the same request fails it as well.
    ASSERT_EQ(trace.answers.count, 1) << what;
    // A refused request must not have reached any plugin or the handler, whatever its answer says.
    EXPECT_EQ(trace.target, c.refusal ? "" : c.target) << what;
    if (c.refusal) {
      EXPECT_FALSE(trace.answers.last->ok) << what;
      EXPECT_EQ(trace.answers.last->value, c.refusal) << what;
    } else if (c.error) {
      EXPECT_FALSE(trace.answers.last->ok) << what;
      EXPECT_EQ(trace.answers.last->value, c.error) << what;
    } else {
      EXPECT_TRUE(trace.answers.last->ok) << what;
    }
  }
}

TEST(Gate, PassedPluginRequestCarriesItsGrantingEntries) {
  auto authority = program_authority();
  Trace granted = route(authority.get(), "plugin:window|title", kLocal);
  const husk::ResolvedEntry entry{std::nullopt, {"main"}, {}, husk::ExecutionContext::local()};
  // The whole list is compared, so a second entry granting the same command would fail this just
  // as a missing one would.
  EXPECT_EQ(granted.entries, std::vector<husk::ResolvedEntry>{entry});
  // The channel fetch passes without a grant: it carries none.
  Trace fetched = route(authority.get(), husk::kChannelFetch, kSite);
  // A request nobody claimed would leave an empty list too; that this fetch does reach the channel
  // plugin is checked by its row in the access list test.
  EXPECT_TRUE(fetched.entries.empty());
}

TEST(Gate, AnApplicationAccessListGatesApplicationCommandsToo) {
  husk::ResolvedAccess resolved;
  // With this flag set, application commands need an entry in the allowed map as plugin commands
  // do. Under the program's own list the same command passes from the site without being refused.
  resolved.has_app_manifest = true;
  resolved.allowed["open_in_browser"] = {
      {std::nullopt, {"main"}, {}, husk::ExecutionContext::local()}};
  const husk::Authority authority({}, resolved);
  // The only entry is for the local context, so the remote page is refused although its window is
  // "main" as the entry asks.
  EXPECT_EQ(route(&authority, "open_in_browser", kSite).answers.last->value,
            "Command open_in_browser not allowed by ACL");
  EXPECT_EQ(route(&authority, "open_in_browser", kLocal).target, "handler");
  // The allowed map holds nothing but open_in_browser, so the channel fetch passes here without
  // any entry, even from a remote page.
  EXPECT_EQ(route(&authority, husk::kChannelFetch, kSite).target, "plugin __HUSK_CHANNEL__ fetch");
}

TEST(Gate, WithoutAnAuthorityPluginCommandsAreRefused) {
  // The program's list grants this very request, local and in "main", so the refusal can only come
  // from the missing authority. Application commands still pass without one.
  EXPECT_EQ(route(nullptr, "plugin:window|title", kLocal).answers.last->value,
            "Command plugin:window|title not allowed by ACL");
  EXPECT_EQ(route(nullptr, "open_in_browser", kSite).target, "handler");
}

TEST(Gate, ParsesCommandNames) {
  struct Case {
    const char* name;
    bool is_plugin;
    const char* plugin;
    const char* command;
  };
  // The prefix is matched with its case, and the text after it is split at the bars, with anything
  // past the second bar dropped: "plugin:opener|open_url|extra|more" reads as opener and open_url.
  // The gate must therefore look up the name as sent and not the parsed parts, or such a name
  // would borrow the grant of open_url. A name without the prefix is kept whole as the command,
  // with an empty plugin.
  const Case cases[] = {
      {"plugin:window|title", true, "window", "title"},
      {"plugin:window", true, "window", ""},
      {"plugin:", true, "", ""},
      {"plugin:opener|open_url|extra|more", true, "opener", "open_url"},
      {"plugin:|x", true, "", "x"},
      {"Plugin:window|title", false, "", "Plugin:window|title"},
      {"plugin", false, "", "plugin"},
      {"open_in_browser", false, "", "open_in_browser"},
  };
  for (const auto& c : cases) {
    husk::CommandName name = husk::parse_command_name(c.name);
    EXPECT_EQ(name.is_plugin, c.is_plugin) << c.name;
    EXPECT_EQ(name.plugin, c.plugin) << c.name;
    EXPECT_EQ(name.command, c.command) << c.name;
  }
}

// A key built for a plugin's command is the name page script sends, and
// reads back as the same plugin and command: grants are filed under built
// keys and requests are routed by read ones.
TEST(Gate, BuiltCommandKeysReadBackAsTheirPluginAndCommand) {
  struct Case {
    const char* plugin;
    const char* command;
    const char* key;
  };
  // The bar is written even when the command is empty, giving "plugin:opener|". Reading is looser
  // than building, since a name without any bar also reads as a plugin with an empty command.
  const Case cases[] = {
      {"window", "title", "plugin:window|title"},
      {husk::kChannelPlugin, "fetch", "plugin:__HUSK_CHANNEL__|fetch"},
      {"opener", "", "plugin:opener|"},
      {"", "x", "plugin:|x"},
  };
  for (const auto& c : cases) {
    const std::string key = husk::plugin_command_key(c.plugin, c.command);
    EXPECT_EQ(key, c.key);
    const husk::CommandName name = husk::parse_command_name(key);
    EXPECT_TRUE(name.is_plugin) << key;
    EXPECT_EQ(name.plugin, c.plugin) << key;
    EXPECT_EQ(name.command, c.command) << key;
  }
}

TEST(RequestOrigin, FollowsTheThreeRules) {
  husk::Manifest folder;  // frontend is a local folder: the local address stands for it
  folder.config.build.frontend_dist =
      husk::FrontendDist{husk::FrontendDist::Kind::Directory, "../src"};
  husk::Manifest served;
  served.config.build.frontend_dist =
      husk::FrontendDist{husk::FrontendDist::Kind::Url, "http://localhost:1420/app/"};
  const auto folder_rules = husk::origin_rules(folder);
  const auto served_rules = husk::origin_rules(served, {"myscheme"});
  struct Case {
    const husk::OriginRules* rules;
    const char* url;
    bool local;
  };
  const Case cases[] = {
      {&folder_rules, "husk://localhost/", true},
      {&folder_rules, "husk://localhost/index.html?x#y", true},
      {&folder_rules, "HUSK://LOCALHOST/", true},
      {&folder_rules, "husk://localhost:8080/", true},  // the scheme and domain decide
      {&folder_rules, "husk://other/", false},
      {&folder_rules, "husk:localhost", false},
      {&folder_rules, "https://www.quillon.net/", false},
      {&folder_rules, "http://127.0.0.1:47821/", false},
      {&folder_rules, "about:blank", false},
      {&folder_rules, "", false},
      {&folder_rules, "not a url", false},
      {&served_rules, "http://localhost:1420/other", true},
      {&served_rules, "http://LOCALHOST:1420/", true},
      {&served_rules, "http://localhost:1421/", false},
      {&served_rules, "https://localhost:1420/", false},
      {&served_rules, "http://localhost/", false},
      {&served_rules, "husk://localhost/", true},
      {&served_rules, "myscheme://anything/", true},
      {&served_rules, "myschemes://anything/", false},
  };
  for (const auto& c : cases) {
    husk::Origin origin = husk::request_origin(c.url, *c.rules);
    EXPECT_EQ(origin.is_local(), c.local) << '"' << c.url << '"';
    if (!c.local) {
      // A remote origin keeps the URL text exactly as given, even when it is empty or cannot be
      // parsed.
      EXPECT_EQ(origin.url, c.url);
    }
  }
  husk::Manifest https;
  https.config.build.frontend_dist =
      husk::FrontendDist{husk::FrontendDist::Kind::Url, "https://app.example"};
  // The configured address names no port and the request writes 443, the default for https, so the
  // two have to compare as equal.
  EXPECT_TRUE(
      husk::request_origin("https://app.example:443/x", husk::origin_rules(https)).is_local());
}

}  // namespace

namespace {

TEST(RequestOrigin, MessageIsLocalOnlyWhenSenderAndShownDocumentAre) {
  husk::Manifest folder;
  folder.config.build.frontend_dist =
      husk::FrontendDist{husk::FrontendDist::Kind::Directory, "../src"};
  const auto rules = husk::origin_rules(folder);
  struct Case {
    const char* sender;
    const char* committed;
    bool local;
  };
  // Both URLs have to be local by the same rules. An empty committed URL is not, so a message that
  // arrives before the first commit is treated as remote even from a local sender.
  const Case cases[] = {
      {"husk://localhost/", "husk://localhost/index.html", true},
      // A remote page's message read after a local page committed.
      {"https://www.quillon.net/", "husk://localhost/", false},
      // A local page's message read after a remote page committed.
      {"husk://localhost/", "https://www.quillon.net/", false},
      {"https://www.quillon.net/", "https://www.quillon.net/", false},
      // Before anything committed.
      {"husk://localhost/", "", false},
  };
  for (const auto& c : cases) {
    husk::Origin origin = husk::message_origin(c.sender, c.committed, rules);
    EXPECT_EQ(origin.is_local(), c.local) << c.sender << " / " << c.committed;
    if (!c.local) {
      EXPECT_EQ(origin.url, c.sender);
    }
  }
}

}  // namespace
