#pragma once
// What several unit tests build alike: the program's manifest as start-up
// builds it, and a command request whose answers are recorded.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "husk/core/command.hpp"
#include "husk/core/manifest.hpp"
#include "lib/manifest.hpp"

namespace fixtures {

// The program's manifest. One that does not build fails the calling test,
// which gets a default manifest instead.
inline husk::Manifest program_manifest() {
  auto built = zelt::program_manifest();
  if (!built) {
    ADD_FAILURE() << built.error();
    return {};
  }
  return *std::move(built);
}

// What a request was answered: how often, and the last answer.
struct Answers {
  int count = 0;
  std::optional<husk::Answer> last;
};

// A request the main window's page at `url` sends.
inline husk::Request main_window_request(
    std::string cmd,
    std::variant<nlohmann::json, husk::BytesPayload> body = nlohmann::json::object(),
    std::string url = "https://www.quillon.net/") {
  return {std::move(cmd), std::move(body), "main", "main", std::move(url)};
}

// An Invoke of `request` whose answers go to `answers`, which must outlive it.
inline husk::Invoke recorded(husk::Request request, Answers& answers) {
  husk::Invoke invoke;
  invoke.request = std::move(request);
  invoke.respond = [&answers](husk::Answer answer) {
    answers.last = std::move(answer);
    ++answers.count;
  };
  return invoke;
}

}  // namespace fixtures
