// The shell's built-in command groups, as registered: their order, and the
// commands that answer from the manifest alone (no window needed).
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "husk/core/command_key.hpp"
#include "husk/core/gate.hpp"
#include "husk/gtk/app_host.hpp"

namespace {

// What became of one command: whether a plugin took it, and the answers recorded while it ran. The
// two are kept apart because a command can be claimed and still answer with an error.
struct Answered {
  bool claimed = false;
  fixtures::Answers answers;
};

Answered call(const husk::AppHost& app, const std::string& plugin, const std::string& command,
              nlohmann::json args = nlohmann::json::object()) {
  Answered out;
  // The invoke records into out.answers, so only answers given before call() returns are seen by
  // the tests.
  husk::Invoke invoke =
      fixtures::recorded(fixtures::main_window_request(husk::plugin_command_key(plugin, command),
                                                       std::move(args), "husk://localhost/"),
                         out.answers);
  // A plugin name that is not registered leaves claimed false, the same result as a plugin that
  // does not know the command.
  for (const auto& p : app.plugins())
    if (p.name == plugin) out.claimed = p.handle(invoke, command);
  return out;
}

TEST(BuiltinCommands, GroupsComeInOrderWithTheChannelLastThenTheProgramsPlugins) {
  husk::AppHost::Config config;
  // The handlers can be null because this test reads the names and never runs a command.
  config.plugins.push_back({"opener", "", nullptr, nullptr});
  const husk::AppHost app(std::move(config));
  std::vector<std::string> names;
  for (const auto& plugin : app.plugins()) names.push_back(plugin.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"path", "event", "window", "webview", "app", "resources",
                                      "image", "menu", "__HUSK_CHANNEL__", "opener"}));
}

TEST(BuiltinCommands, AnswersFromTheManifestAndUnknownCommandsAreNotClaimed) {
  husk::AppHost::Config config;
  config.manifest.package.name = "Quillon";
  config.manifest.package.version = *husk::parse_version("0.1.0");
  config.manifest.config.identity.identifier = "com.zelt.desktop";
  const husk::AppHost app(std::move(config));
  struct Case {
    const char* plugin;
    const char* command;
    nlohmann::json args;
    bool claimed;
    bool ok;
    nlohmann::json value;
  };
  // The first three values repeat the manifest set above. For "fetch" the id appears in the error
  // text, and a missing one is reported as null.
  const Case cases[] = {
      {"app", "name", {}, true, true, "Quillon"},
      {"app", "version", {}, true, true, "0.1.0"},
      {"app", "identifier", {}, true, true, "com.zelt.desktop"},
      {"__HUSK_CHANNEL__", "fetch", {{"id", 3}}, true, false, "no data queued for channel 3"},
      {"__HUSK_CHANNEL__", "fetch", {}, true, false, "no data queued for channel null"},
      // The sender's window is gone (there is none here).
      {"window", "title", {}, true, false, "window not found"},
      {"webview", "get_all_webviews", {}, true, true, nlohmann::json::array()},
      {"window", "set_title", {}, false, false, nullptr},
      {"path", "join", {}, false, false, nullptr},
      {"app", "app_hide", {}, false, false, nullptr},
  };
  for (const auto& c : cases) {
    // An empty {} in the table makes a JSON null, so it is turned into the empty object that
    // call() uses by default.
    Answered out =
        call(app, c.plugin, c.command, c.args.is_null() ? nlohmann::json::object() : c.args);
    const std::string what = std::string(c.plugin) + "|" + c.command;
    EXPECT_EQ(out.claimed, c.claimed) << what;
    // A claimed command answers exactly once, an unclaimed one not at all.
    EXPECT_EQ(out.answers.count, c.claimed ? 1 : 0) << what;
    // Without an answer there is nothing to compare, so the ok and value columns of unclaimed rows
    // do not matter.
    if (!out.answers.last) continue;
    EXPECT_EQ(out.answers.last->ok, c.ok) << what;
    EXPECT_EQ(out.answers.last->value, c.value) << what;
  }
}

}  // namespace
