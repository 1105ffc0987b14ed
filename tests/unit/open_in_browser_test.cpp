// The program's command `open_in_browser` and the opener plugin's commands,
// with an opener that records what it was asked to open.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "husk/core/command_key.hpp"
#include "husk/core/opener_commands.hpp"
#include "husk/gtk/app_host.hpp"
#include "lib/access.hpp"
#include "lib/open_in_browser.hpp"

namespace {

// The overrides are const, because the handlers take the opener by const reference, so the two
// records have to be mutable. A call is recorded before the status is returned, which lets a test
// tell a refused address (nothing recorded) from an opener that was asked and failed (one entry).
struct RecordingOpener : husk::Opener {
  mutable std::vector<std::pair<std::string, std::optional<std::string>>> opened;
  mutable std::vector<std::string> revealed;
  // Left at its default it stands for success. A test that wants a failure assigns a husk::Failure
  // before the call.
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

// Keeps two results apart: whether the handler took the command as its own, and what it answered.
// A refused call is claimed and answered, while a command with another name is neither.
struct Outcome {
  bool claimed = false;
  fixtures::Answers answers;
};

// The answers are written into the caller's outcome while the invoke is handled, so that outcome
// has to be declared before the invoke and outlive it.
husk::Invoke invoke_of(const std::string& cmd,
                       std::variant<nlohmann::json, husk::BytesPayload> body, Outcome& outcome) {
  return fixtures::recorded(fixtures::main_window_request(cmd, std::move(body)), outcome.answers);
}

// The opener's scope as the program's access list resolves it.
husk::ScopeLists opener_scope() {
  // The scope comes from the program's own access list and not from a list written for the tests,
  // so an edit to that access list can change which addresses the tables below expect to open.
  auto authority = *zelt::access_authority();
  return authority->global_scope("opener");
}

// The service these tests' pages belong to (fixtures.hpp sends from its home page).
const husk::ServiceSite kService("https://www.quillon.net/", "quillon.net");

// Calls the handler directly, with opener, scope and service passed in, so no application is
// needed. The command name is a parameter so that ClaimsOnlyTheExactName can send names that
// nearly match.
Outcome open_in_browser(const std::string& cmd,
                        std::variant<nlohmann::json, husk::BytesPayload> body,
                        const RecordingOpener& opener) {
  Outcome outcome;
  husk::Invoke invoke = invoke_of(cmd, std::move(body), outcome);
  outcome.claimed = zelt::handle_open_in_browser(invoke, opener, opener_scope(), kService);
  return outcome;
}

// The argument errors for `url` share this start. For {"url": 5} the whole answer is this prefix
// followed by "invalid type: integer `5`, expected a string".
const std::string kPrefix = "invalid args `url` for command `open_in_browser`: ";

TEST(OpenInBrowser, ArgumentsThatCannotBeReadGiveTheExactTexts) {
  using nlohmann::json;
  // The rows fall into three groups. A body without the exact key `url` reports it missing, and
  // that covers the upper-case "URL" and a bare array. A bytes payload has a text of its own. A
  // value of the wrong type is named by its JSON kind, with the value itself for booleans and
  // numbers but not for sequences and maps.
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
    // This has to be an ASSERT: the next lines dereference `last`, which holds an answer only if
    // one was given. The count of exactly 1 also catches a call that is answered twice.
    ASSERT_EQ(outcome.answers.count, 1) << reason;
    EXPECT_FALSE(outcome.answers.last->ok) << reason;
    EXPECT_EQ(outcome.answers.last->value, kPrefix + reason);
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
    ASSERT_EQ(outcome.answers.count, 1) << url;
    // An address outside the scope gets the same successful null as one that opened, so the page
    // cannot tell the two apart from the answer. Only the opener's record shows the difference.
    EXPECT_TRUE(outcome.answers.last->ok) << url;
    EXPECT_EQ(outcome.answers.last->value, nullptr) << url;
    if (opens) {
      ASSERT_EQ(opener.opened.size(), 1u) << url;
      EXPECT_EQ(opener.opened[0].first, url);
      // The second member is the program to open with. This command leaves it empty, so the choice
      // is not made by the page.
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
  ASSERT_EQ(failed.answers.count, 1);
  EXPECT_TRUE(failed.answers.last->ok);
  EXPECT_EQ(failed.answers.last->value, nullptr);
  // One recorded call shows that the address passed the scope and the failure came from the
  // opener. Without this check, an address dropped by the scope would give the same null answer
  // and pass.
  EXPECT_EQ(failing.opened.size(), 1u);

  RecordingOpener opener;
  // "with" matters most here: the opener plugin's open_url reads it, but this command must ignore
  // it. The opener therefore has to receive "tel:123" with no program named, not "firefox".
  nlohmann::json args = {
      {"url", "tel:123"}, {"handle", 99}, {"with", "firefox"}, {"extra", {1, 2}}};
  Outcome extra = open_in_browser("open_in_browser", args, opener);
  ASSERT_EQ(extra.answers.count, 1);
  EXPECT_TRUE(extra.answers.last->ok);
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened[0],
            (std::pair<std::string, std::optional<std::string>>{"tel:123", std::nullopt}));
}

// The page hears nothing of a failure; whoever debugs the program does.
TEST(OpenInBrowser, AnAddressThatDidNotOpenIsADebugLineWithTheReason) {
  // One row is one call: the address asked for, the status the opener is set to give, and the
  // debug lines expected from that call alone.
  struct Case {
    const char* url;
    const char* failure;  // what the opener answers; none: it opened
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"tel:123",
       "no application is registered for tel:123",
       {"open_in_browser: tel:123 did not open: no application is registered for tel:123"}},
      {"https://x/", nullptr, {}},
      // Outside the scope nothing is asked of the opener, so nothing failed.
      {"ftp://x/", "never asked", {}},
  };
  for (const auto& c : cases) {
    RecordingOpener opener;
    // The ftp row sets a failure too, although its address is outside the scope. If the opener
    // were asked after all, a line ending in "never asked" would appear and the comparison with an
    // empty list would fail.
    if (c.failure) opener.failure = husk::Failure{c.failure};
    // Has to exist before the call to catch its lines. A new one for each row keeps the lines of
    // one row out of the next.
    fixtures::DebugLines debug;
    Outcome outcome = open_in_browser("open_in_browser", nlohmann::json{{"url", c.url}}, opener);
    ASSERT_EQ(outcome.answers.count, 1) << c.url;
    EXPECT_TRUE(outcome.answers.last->ok) << c.url;
    EXPECT_EQ(debug.lines(), c.lines) << c.url;
  }
}

// Any site one link away has the same bridge as the service's pages: it may
// ask, but only the service's own pages get an address opened, and only
// while the window shows one of them.
TEST(OpenInBrowser, OnlyTheServicesOwnPagesOpenAddresses) {
  // The sender is the page that made the call, and the committed address is what the window shows
  // at that moment. The refusal holds the origin the answer is expected to name.
  struct Case {
    const char* sender;
    const char* committed;
    const char* refusal;  // none: opened
  };
  const std::string refused = "Command open_in_browser not allowed for ";
  const std::string why = ": only the service's own pages may open addresses";
  const Case cases[] = {
      {"https://www.quillon.net/inbox", "https://www.quillon.net/inbox", nullptr},
      {"https://mail.quillon.net/", "https://www.quillon.net/", nullptr},
      {"husk://localhost/index.html", "husk://localhost/index.html", nullptr},
      {"https://evil.example/page", "https://evil.example/page", "https://evil.example"},
      {"http://www.quillon.net/", "http://www.quillon.net/", "http://www.quillon.net"},
      {"https://quillon.net.evil.example/", "https://www.quillon.net/",
       "https://quillon.net.evil.example"},
      // A page on its way out sends after the window has committed another
      // site, and the other way round: both must be the service's.
      {"https://www.quillon.net/", "https://evil.example/", "https://evil.example"},
      {"https://evil.example/", "https://www.quillon.net/", "https://evil.example"},
      {"about:blank", "https://www.quillon.net/", "null"},
      {"https://www.quillon.net/", "", "null"},
  };
  for (const auto& c : cases) {
    RecordingOpener opener;
    Outcome outcome;
    // The mailto address is within the scope, as the rows that open it show, so a refusal in this
    // table can only come from the pages and not from the address.
    husk::Request request = fixtures::main_window_request(
        "open_in_browser", nlohmann::json{{"url", "mailto:a@b.invalid?attach=%2Fetc%2Fpasswd"}},
        c.sender);
    // Set before the request is moved into the invoke. It overrides the committed address so that
    // it can differ from the sender's.
    request.committed_url = c.committed;
    husk::Invoke invoke = fixtures::recorded(std::move(request), outcome.answers);
    fixtures::DebugLines debug;
    // A refused call is still claimed. The refusal is this command's final answer and the call
    // must not go on as if the name were unknown.
    EXPECT_TRUE(zelt::handle_open_in_browser(invoke, opener, opener_scope(), kService));
    ASSERT_EQ(outcome.answers.count, 1) << c.sender;
    if (!c.refusal) {
      EXPECT_TRUE(outcome.answers.last->ok) << c.sender;
      EXPECT_EQ(opener.opened.size(), 1u) << c.sender;
      continue;
    }
    EXPECT_FALSE(outcome.answers.last->ok) << c.sender;
    EXPECT_EQ(outcome.answers.last->value, refused + c.refusal + why) << c.sender;
    EXPECT_TRUE(opener.opened.empty()) << c.sender;
    ASSERT_EQ(debug.lines().size(), 1u) << c.sender;
    EXPECT_EQ(debug.lines()[0], std::string("open_in_browser: refused "
                                            "mailto:a@b.invalid?attach=%2Fetc%2Fpasswd from ") +
                                    c.sender + " (window showing " + c.committed + ")");
  }
}

TEST(OpenInBrowser, AForeignPageIsRefusedWhateverItsArguments) {
  // From one of the service's own pages both bodies would give an argument error: a missing key,
  // and an integer where a string is expected. Here the check of the page comes first, so the
  // answer says nothing about the arguments.
  for (const auto& body : {nlohmann::json::object(), nlohmann::json{{"url", 5}}}) {
    RecordingOpener opener;
    Outcome outcome;
    husk::Invoke invoke = fixtures::recorded(
        fixtures::main_window_request("open_in_browser", body, "https://evil.example/"),
        outcome.answers);
    fixtures::DebugLines debug;
    zelt::handle_open_in_browser(invoke, opener, opener_scope(), kService);
    ASSERT_EQ(outcome.answers.count, 1);
    EXPECT_EQ(outcome.answers.last->value,
              "Command open_in_browser not allowed for https://evil.example: only the "
              "service's own pages may open addresses");
    ASSERT_EQ(debug.lines().size(), 1u);
    // A `url` that is not a string is logged like a missing one, so the same text is expected for
    // {} and for {"url": 5}.
    EXPECT_EQ(debug.lines()[0],
              "open_in_browser: refused a call without a url from https://evil.example/ (window "
              "showing https://evil.example/)");
  }
}

TEST(OpenInBrowser, ClaimsOnlyTheExactName) {
  // Page and address would both be accepted, so the name alone decides. Another case, a trailing
  // space, hyphens, a missing letter, the plugin's own key and an empty name must each leave the
  // call unclaimed and unanswered.
  for (const char* name : {"Open_in_browser", "open_in_browser ", "open-in-browser",
                           "open_in_browse", "plugin:opener|open_url", ""}) {
    RecordingOpener opener;
    Outcome outcome = open_in_browser(name, nlohmann::json{{"url", "https://x/"}}, opener);
    EXPECT_FALSE(outcome.claimed) << name;
    EXPECT_EQ(outcome.answers.count, 0) << name;
    EXPECT_TRUE(opener.opened.empty()) << name;
  }
}

// An access list whose opener scope admits web addresses, and whose one
// command grant (scope 7) adds mail addresses and keeps one site out.
std::shared_ptr<const husk::Authority> scoped_authority() {
  husk::ResolvedAccess resolved;
  // The first inner list holds what is allowed, the second what is denied. The global scope denies
  // nothing, so the blocked site is kept out only where scope 7 applies.
  resolved.global_scopes["opener"] = {{husk::ScopeValue::object({{"url", "https://*"}})}, {}};
  resolved.command_scopes[7] = {{husk::ScopeValue::object({{"url", "mailto:*"}})},
                                {husk::ScopeValue::object({{"url", "https://blocked.example/*"}})}};
  return std::make_shared<const husk::Authority>(husk::PermissionManifests{}, resolved);
}

// The 7 is the key under which scoped_authority() stores the command scope. If the two numbers
// differ, the grant no longer brings in the mail addresses or the blocked site.
const std::vector<husk::ResolvedEntry> kScopedGrant = {
    {7, {"main"}, {}, husk::ExecutionContext::local()}};

TEST(OpenerScope, IsTheGlobalScopeThenTheScopesOfTheGrantingEntries) {
  const auto authority = scoped_authority();
  const std::vector<husk::ResolvedEntry> unscoped = {
      {std::nullopt, {"main"}, {}, husk::ExecutionContext::local()}};
  struct Case {
    const char* what;
    const husk::Authority* authority;
    const std::vector<husk::ResolvedEntry>* granted;
    std::vector<const char*> allow, deny;
  };
  // Without an access list the result is empty even though a grant is passed. With one, the global
  // entries remain when there are no granting entries or when these carry no scope. The order
  // within a row counts, because whole lists are compared: global entries first, then those of the
  // grant.
  const Case cases[] = {
      {"no access list", nullptr, &kScopedGrant, {}, {}},
      {"no granting entries", authority.get(), nullptr, {"https://*"}, {}},
      {"entries without a scope", authority.get(), &unscoped, {"https://*"}, {}},
      {"a scoped grant",
       authority.get(),
       &kScopedGrant,
       {"https://*", "mailto:*"},
       {"https://blocked.example/*"}},
  };
  for (const auto& c : cases) {
    husk::ScopeLists expected;
    for (const char* url : c.allow)
      expected.allow.push_back(husk::ScopeValue::object({{"url", url}}));
    for (const char* url : c.deny)
      expected.deny.push_back(husk::ScopeValue::object({{"url", url}}));
    EXPECT_EQ(husk::opener_scope(c.authority, c.granted), expected) << c.what;
  }
}

// The program's handler as the builder installs it, in an application whose
// access list is scoped_authority(): the scope on the command's own grant
// counts, as it does for the opener's commands.
TEST(OpenInBrowser, TheHandlerHonoursTheScopeOfTheGrantThatLetItThrough) {
  husk::AppHost::Config config;
  // The authority has to be in the config before the AppHost is built, since the config is moved
  // into it on the next line.
  config.manifest.authority = scoped_authority();
  husk::App app(std::make_shared<husk::AppHost>(std::move(config)));
  auto opener = std::make_shared<RecordingOpener>();
  // The handler takes nothing but the invoke, so it has to find the opener through the
  // application. It is registered under the interface type, and the test keeps its own pointer to
  // read the record.
  app.manage<husk::Opener>(opener);
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com/", true},
      {"mailto:a@b", true},
      {"https://blocked.example/x", false},
      {"tel:1", false},
  };
  for (const auto& [url, opens] : cases) {
    // One opener serves all the rows here, so its record has to be emptied or the expected size of
    // 1 or 0 would include earlier rows.
    opener->opened.clear();
    Outcome outcome;
    husk::Invoke invoke = invoke_of("open_in_browser", nlohmann::json{{"url", url}}, outcome);
    auto granted = kScopedGrant;
    // The invoke holds a pointer to this local copy, so the copy must live until the handler has
    // returned.
    invoke.acl = &granted;
    invoke.app = &app;
    EXPECT_TRUE(zelt::open_in_browser_handler(invoke)) << url;
    ASSERT_EQ(outcome.answers.count, 1) << url;
    EXPECT_TRUE(outcome.answers.last->ok) << url;
    EXPECT_EQ(opener->opened.size(), opens ? 1u : 0u) << url;
  }
}

// The command travels in two forms: the invoke carries the full plugin key, and the handler gets
// the bare name, which is also the one its error texts use.
Outcome opener_command(const std::string& command, nlohmann::json args,
                       const RecordingOpener& opener, const husk::ScopeLists& scope) {
  Outcome outcome;
  husk::Invoke invoke =
      invoke_of(husk::plugin_command_key("opener", command), std::move(args), outcome);
  outcome.claimed = husk::handle_opener_command(invoke, command, opener, scope);
  return outcome;
}

TEST(OpenerPlugin, OpenUrlAppliesTheScope) {
  husk::ScopeLists scope = opener_scope();
  // An entry with an "app" admits its addresses only when that program is asked for. The tests'
  // scope is otherwise the program's own, with this entry and one denial added.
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
    ASSERT_EQ(outcome.answers.count, 1) << c.args;
    if (c.error) {
      EXPECT_EQ(outcome.answers.last->value, c.error) << c.args;
      EXPECT_TRUE(opener.opened.empty()) << c.args;
    } else {
      EXPECT_TRUE(outcome.answers.last->ok) << c.args;
      ASSERT_EQ(opener.opened.size(), 1u) << c.args;
      EXPECT_EQ(opener.opened[0].first, c.args.at("url").get<std::string>());
    }
  }
}

TEST(OpenerPlugin, OtherCommandsAndFailures) {
  const husk::ScopeLists scope = opener_scope();
  RecordingOpener opener;
  // Revealing an item succeeds under a scope that names no paths, so this command, unlike
  // open_path, does not depend on the scope.
  Outcome reveal = opener_command("reveal_item_in_dir", {{"path", "/tmp/x y"}}, opener, scope);
  ASSERT_EQ(reveal.answers.count, 1);
  EXPECT_TRUE(reveal.answers.last->ok);
  EXPECT_EQ(opener.revealed, std::vector<std::string>{"/tmp/x y"});
  // The default scope names no paths: open_path opens nothing.
  Outcome path = opener_command("open_path", {{"path", "/etc/passwd"}}, opener, scope);
  ASSERT_EQ(path.answers.count, 1);
  EXPECT_EQ(path.answers.last->value, "Not allowed to open path /etc/passwd");
  EXPECT_TRUE(opener.opened.empty());
  // A failure of the opener is this command's answer.
  RecordingOpener failing;
  failing.failure = husk::Failure{"no application is registered for https://x/"};
  Outcome failed = opener_command("open_url", {{"url", "https://x/"}}, failing, scope);
  ASSERT_EQ(failed.answers.count, 1);
  EXPECT_FALSE(failed.answers.last->ok);
  EXPECT_EQ(failed.answers.last->value, "no application is registered for https://x/");
  // "open" is not one of the plugin's commands, so it stays unclaimed even with an address the
  // scope would allow.
  EXPECT_FALSE(opener_command("open", {{"url", "https://x/"}}, opener, scope).claimed);
}

}  // namespace
