/*
 * Turns a page's request to open an address, open a path or reveal an item into a call on the
 * given Opener. The handler picks a branch by command name and reads the arguments; the two
 * opening commands then hold target and program against the scope lists before the opener is
 * called. Argument errors, refusals and the opener's own failures go back to the page as error
 * answers on the same Invoke. The handler takes its scope ready made; opener_scope builds one from
 * an Authority.
 */
#include "husk/core/opener_commands.hpp"

#include <algorithm>

#include "husk/core/command_args.hpp"
#include "husk/core/glob.hpp"

namespace husk {
namespace {

// Whether one scope entry admits `text` under `key` ("url" or "path").
bool entry_matches(const ScopeValue& entry, const char* key, const std::string& text,
                   const std::optional<std::string>& with, bool check_program) {
  if (!entry.is_object()) return false;
  auto pattern = entry.find(key);
  // An entry without a string under `key` matches nothing, so an entry with only "path" has no say
  // over a "url" request.
  if (pattern == entry.end() || !pattern->is_string()) return false;
  if (!glob_match(pattern->get<std::string>(), text)) return false;
  if (!check_program) return true;
  auto app = entry.find("app");
  // An entry naming no program admits only a request naming none.
  if (app == entry.end() || app->is_null() || *app == false) return !with;
  if (*app == true) return true;
  // A named program must be the same text: "viewer" admits neither "/usr/bin/viewer" nor a request
  // that names no program.
  return with && app->is_string() && app->get<std::string>() == *with;
}

bool scope_allows(const ScopeLists& scope, const char* key, const std::string& text,
                  const std::optional<std::string>& with) {
  // Denials ignore the entry's "app": a deny entry naming "viewer" blocks its targets for every
  // program, and for none.
  auto denies = [&](const ScopeValue& e) { return entry_matches(e, key, text, with, false); };
  auto allows = [&](const ScopeValue& e) { return entry_matches(e, key, text, with, true); };
  if (std::any_of(scope.deny.begin(), scope.deny.end(), denies)) return false;
  // With an empty allow list this is false, so nothing opens unless an entry admits it.
  return std::any_of(scope.allow.begin(), scope.allow.end(), allows);
}

std::string with_suffix(const std::optional<std::string>& with) {
  return with ? " with " + *with : "";
}

// Reads the required string `key` and the optional program "with"; answers
// the page with the argument error when either is unusable.
std::optional<std::pair<std::string, std::optional<std::string>>> read_target(
    Invoke& invoke, const char* key, const std::string& command) {
  auto target = read_string_arg(invoke.request, key, command);
  auto with = read_optional_string_arg(invoke.request, "with", command);
  if (!target || !with) {
    // When both arguments are bad, the target's error is the one sent. The request is answered
    // here, so a caller that gets nullopt must not respond again.
    invoke.respond(Answer::error(!target ? target.error() : with.error()));
    return std::nullopt;
  }
  return std::make_pair(*std::move(target), *std::move(with));
}

void answer_opened(Invoke& invoke, const Status& opened) {
  invoke.respond(opened ? Answer::success(nullptr) : Answer::error(opened.error()));
}

}  // namespace

ScopeLists opener_scope(const Authority* authority, const std::vector<ResolvedEntry>* granted) {
  // Empty lists admit nothing, so without an authority the opening commands are refused.
  if (!authority) return {};
  ScopeLists scope = authority->global_scope("opener");
  if (granted) {
    // Appending keeps the global entries in force. Order does not matter, since every deny entry
    // is tried before any allow entry.
    ScopeLists own = authority->command_scopes(*granted);
    scope.allow.insert(scope.allow.end(), own.allow.begin(), own.allow.end());
    scope.deny.insert(scope.deny.end(), own.deny.begin(), own.deny.end());
  }
  return scope;
}

bool opener_scope_allows(const ScopeLists& scope, const std::string& url,
                         const std::optional<std::string>& with) {
  return scope_allows(scope, "url", url, with);
}

std::string opener_refusal(const std::string& url, const std::optional<std::string>& with) {
  return "Not allowed to open url " + url + with_suffix(with);
}

// True means the name was recognised and answered, even when the answer is a refusal or an error.
// False means no answer was sent, so the caller still owes one.
bool handle_opener_command(Invoke& invoke, const std::string& command, const Opener& opener,
                           const ScopeLists& scope) {
  if (command == "open_url") {
    auto target = read_target(invoke, "url", command);
    if (!target) return true;
    auto& [url, with] = *target;
    if (!opener_scope_allows(scope, url, with))
      invoke.respond(Answer::error(opener_refusal(url, with)));
    else
      answer_opened(invoke, opener.open_path(url, with));
    return true;
  }
  if (command == "open_path") {
    auto target = read_target(invoke, "path", command);
    if (!target) return true;
    auto& [path, with] = *target;
    if (!scope_allows(scope, "path", path, with))
      invoke.respond(Answer::error("Not allowed to open path " + path + with_suffix(with)));
    else
      answer_opened(invoke, opener.open_path(path, with));
    return true;
  }
  if (command == "reveal_item_in_dir") {
    auto path = read_string_arg(invoke.request, "path", command);
    if (!path)
      invoke.respond(Answer::error(path.error()));
    else
      answer_opened(invoke, opener.reveal_item(*path));
    return true;
  }
  return false;
}

}  // namespace husk
