// The program's command `open_in_browser` and the opener plugin's commands,
// with an opener that records what it was asked to open.
#include <gtest/gtest.h>

#include "husk/core/opener_commands.hpp"
#include "lib/access.hpp"
#include "lib/open_in_browser.hpp"

namespace {

struct RecordingOpener : husk::Opener {
  mutable std::vector<std::pair<std::string, std::optional<std::string>>> opened;
  mutable std::vector<std::string> revealed;
  husk::Status failure;  // what every call answers

  husk::Status open_path(const std::string& path,
                         const std::optional<std::string>& with) const override {
    opened.emplace_back(path, with);
    return failure;
  }
  husk::Status reveal_item(const std::string& path) const override {
    revealed.push_back(path);
    return failure;
  }
};

struct Outcome {
  bool claimed = false;
  int answers = 0;
  husk::Answer answer;
};

husk::Invoke invoke_of(const std::string& cmd,
                       std::variant<nlohmann::json, husk::BytesPayload> body, Outcome& outcome) {
  husk::Invoke invoke;
  invoke.request = {cmd, std::move(body), "main", "main", "https://www.quillon.net/"};
  invoke.respond = [&outcome](husk::Answer answer) {
    outcome.answer = std::move(answer);
    ++outcome.answers;
  };
  return invoke;
}

// The opener's scope as the program's access list resolves it.
husk::ScopeLists opener_scope() {
  auto authority = *zelt::access_authority();
  return authority->global_scope("opener");
}

Outcome open_in_browser(const std::string& cmd,
                        std::variant<nlohmann::json, husk::BytesPayload> body,
                        const RecordingOpener& opener) {
  Outcome outcome;
  husk::Invoke invoke = invoke_of(cmd, std::move(body), outcome);
  outcome.claimed = zelt::handle_open_in_browser(invoke, opener, opener_scope());
  return outcome;
}

const std::string kPrefix = "invalid args `url` for command `open_in_browser`: ";

TEST(OpenInBrowser, ArgumentsThatCannotBeReadGiveTheExactTexts) {
  using nlohmann::json;
  const std::pair<std::variant<json, husk::BytesPayload>, std::string> cases[] = {
      {json::object(), "command open_in_browser missing required key url"},
      {json{{"URL", "https://x"}}, "command open_in_browser missing required key url"},
      {json::array({"https://x"}), "command open_in_browser missing required key url"},
      {husk::BytesPayload{"https://x"},
       "command open_in_browser expected a value for key url but the IPC call used a bytes "
       "payload"},
      {json{{"url", nullptr}}, "invalid type: null, expected a string"},
      {json{{"url", true}}, "invalid type: boolean `true`, expected a string"},
      {json{{"url", false}}, "invalid type: boolean `false`, expected a string"},
      {json{{"url", 5}}, "invalid type: integer `5`, expected a string"},
      {json{{"url", -3}}, "invalid type: integer `-3`, expected a string"},
      {json{{"url", 1.5}}, "invalid type: floating point `1.5`, expected a string"},
      {json{{"url", json::array({"https://x"})}}, "invalid type: sequence, expected a string"},
      {json{{"url", json{{"href", "https://x"}}}}, "invalid type: map, expected a string"},
  };
  for (const auto& [body, reason] : cases) {
    RecordingOpener opener;
    Outcome outcome = open_in_browser("open_in_browser", body, opener);
    EXPECT_TRUE(outcome.claimed) << reason;
    ASSERT_EQ(outcome.answers, 1) << reason;
    EXPECT_FALSE(outcome.answer.ok) << reason;
    EXPECT_EQ(outcome.answer.value, kPrefix + reason);
    EXPECT_TRUE(opener.opened.empty()) << reason;
  }
}

TEST(OpenInBrowser, OpensOnlyMailTelephoneAndWebAddressesUnchanged) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com/a b?q=\"x\";$(touch /tmp/p)&y=`id`", true},
      {"http://example.com/", true},
      {"mailto:someone@example.com?subject=hi there", true},
      {"mailto:", true},
      {"tel:+49 30 1234", true},
      {"https://", true},
      {"HTTPS://example.com/", false},
      {"Mailto:x@y", false},
      {"", false},
      {"/relative/path", false},
      {"example.com", false},
      {"file:///etc/passwd", false},
      {"ftp://example.com/", false},
      {"javascript:alert(1)", false},
      {" https://example.com/", false},
      {"https:example.com", false},
  };
  for (const auto& [url, opens] : cases) {
    RecordingOpener opener;
    Outcome outcome = open_in_browser("open_in_browser", nlohmann::json{{"url", url}}, opener);
    EXPECT_TRUE(outcome.claimed) << url;
    ASSERT_EQ(outcome.answers, 1) << url;
    EXPECT_TRUE(outcome.answer.ok) << url;
    EXPECT_EQ(outcome.answer.value, nullptr) << url;
    if (opens) {
      ASSERT_EQ(opener.opened.size(), 1u) << url;
      EXPECT_EQ(opener.opened[0].first, url);
      EXPECT_EQ(opener.opened[0].second, std::nullopt) << url;
    } else {
      EXPECT_TRUE(opener.opened.empty()) << url;
    }
  }
}

TEST(OpenInBrowser, OpenerFailureStillAnswersNullAndExtraKeysChangeNothing) {
  RecordingOpener failing;
  failing.failure = husk::Failure{"no application is registered"};
  Outcome failed =
      open_in_browser("open_in_browser", nlohmann::json{{"url", "https://x/"}}, failing);
  EXPECT_TRUE(failed.answer.ok);
  EXPECT_EQ(failed.answer.value, nullptr);
  EXPECT_EQ(failing.opened.size(), 1u);

  RecordingOpener opener;
  nlohmann::json args = {
      {"url", "tel:123"}, {"handle", 99}, {"with", "firefox"}, {"extra", {1, 2}}};
  Outcome extra = open_in_browser("open_in_browser", args, opener);
  EXPECT_TRUE(extra.answer.ok);
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened[0],
            (std::pair<std::string, std::optional<std::string>>{"tel:123", std::nullopt}));
}

TEST(OpenInBrowser, ClaimsOnlyTheExactName) {
  for (const char* name : {"Open_in_browser", "open_in_browser ", "open-in-browser",
                           "open_in_browse", "plugin:opener|open_url", ""}) {
    RecordingOpener opener;
    Outcome outcome = open_in_browser(name, nlohmann::json{{"url", "https://x/"}}, opener);
    EXPECT_FALSE(outcome.claimed) << name;
    EXPECT_EQ(outcome.answers, 0) << name;
    EXPECT_TRUE(opener.opened.empty()) << name;
  }
}

Outcome opener_command(const std::string& command, nlohmann::json args,
                       const RecordingOpener& opener, const husk::ScopeLists& scope) {
  Outcome outcome;
  husk::Invoke invoke = invoke_of("plugin:opener|" + command, std::move(args), outcome);
  outcome.claimed = husk::handle_opener_command(invoke, command, opener, scope);
  return outcome;
}

TEST(OpenerPlugin, OpenUrlAppliesTheScope) {
  husk::ScopeLists scope = opener_scope();
  scope.allow.push_back(
      husk::ScopeValue::object({{"url", "https://tool.example/*"}, {"app", "viewer"}}));
  scope.deny.push_back(husk::ScopeValue::object({{"url", "https://blocked.example/*"}}));
  struct Case {
    nlohmann::json args;
    const char* error;  // nullptr: opened
  };
  const Case cases[] = {
      {{{"url", "https://example.com/"}}, nullptr},
      {{{"url", "mailto:a@b"}}, nullptr},
      {{{"url", "https://example.com/"}, {"with", nullptr}}, nullptr},
      {{{"url", "https://example.com/"}, {"with", "firefox"}},
       "Not allowed to open url https://example.com/ with firefox"},
      {{{"url", "https://tool.example/x"}, {"with", "viewer"}}, nullptr},
      {{{"url", "https://tool.example/x"}, {"with", "other"}},
       "Not allowed to open url https://tool.example/x with other"},
      {{{"url", "https://blocked.example/x"}}, "Not allowed to open url https://blocked.example/x"},
      {{{"url", "ftp://example.com/"}}, "Not allowed to open url ftp://example.com/"},
      {{{"url", "HTTPS://example.com/"}}, "Not allowed to open url HTTPS://example.com/"},
      {nlohmann::json::object(),
       "invalid args `url` for command `open_url`: command open_url missing required key url"},
      {{{"url", "https://x/"}, {"with", 3}},
       "invalid args `with` for command `open_url`: invalid type: integer `3`, expected a string"},
  };
  for (const auto& c : cases) {
    RecordingOpener opener;
    Outcome outcome = opener_command("open_url", c.args, opener, scope);
    EXPECT_TRUE(outcome.claimed) << c.args;
    ASSERT_EQ(outcome.answers, 1) << c.args;
    if (c.error) {
      EXPECT_EQ(outcome.answer.value, c.error) << c.args;
      EXPECT_TRUE(opener.opened.empty()) << c.args;
    } else {
      EXPECT_TRUE(outcome.answer.ok) << c.args;
      ASSERT_EQ(opener.opened.size(), 1u) << c.args;
      EXPECT_EQ(opener.opened[0].first, c.args["url"]);
    }
  }
}

TEST(OpenerPlugin, OtherCommandsAndFailures) {
  const husk::ScopeLists scope = opener_scope();
  RecordingOpener opener;
  Outcome reveal = opener_command("reveal_item_in_dir", {{"path", "/tmp/x y"}}, opener, scope);
  EXPECT_TRUE(reveal.answer.ok);
  EXPECT_EQ(opener.revealed, std::vector<std::string>{"/tmp/x y"});
  // The default scope names no paths: open_path opens nothing.
  Outcome path = opener_command("open_path", {{"path", "/etc/passwd"}}, opener, scope);
  EXPECT_EQ(path.answer.value, "Not allowed to open path /etc/passwd");
  EXPECT_TRUE(opener.opened.empty());
  // A failure of the opener is this command's answer.
  RecordingOpener failing;
  failing.failure = husk::Failure{"no application is registered for https://x/"};
  Outcome failed = opener_command("open_url", {{"url", "https://x/"}}, failing, scope);
  EXPECT_FALSE(failed.answer.ok);
  EXPECT_EQ(failed.answer.value, "no application is registered for https://x/");
  EXPECT_FALSE(opener_command("open", {{"url", "https://x/"}}, opener, scope).claimed);
}

}  // namespace
