#pragma once
// What several unit tests build alike: the program's manifest as start-up
// builds it, a command request whose answers are recorded, and the debug
// lines written meanwhile.
#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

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

// A request the main window's page at `url` sends, the page the window has
// committed.
inline husk::Request main_window_request(
    std::string cmd,
    std::variant<nlohmann::json, husk::BytesPayload> body = nlohmann::json::object(),
    std::string url = "https://www.quillon.net/") {
  return {std::move(cmd), std::move(body), "main", "main", url, url};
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

// The debug lines of the program's log domain written while it lives,
// whether or not G_MESSAGES_DEBUG would show them.
class DebugLines {
 public:
  DebugLines() : handler_(g_log_set_handler("zelt", G_LOG_LEVEL_DEBUG, record, &lines_)) {}
  ~DebugLines() { g_log_remove_handler("zelt", handler_); }
  DebugLines(const DebugLines&) = delete;
  DebugLines& operator=(const DebugLines&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  static void record(const char*, GLogLevelFlags, const char* message, gpointer lines) {
    static_cast<std::vector<std::string>*>(lines)->emplace_back(message);
  }
  std::vector<std::string> lines_;
  guint handler_;
};

}  // namespace fixtures
