#include "lib/open_in_browser.hpp"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "husk/core/command_args.hpp"
#include "husk/core/opener_commands.hpp"

namespace zelt {
namespace {

// The opener state is installed while the application is built, before any
// page exists; a request without it means the program was put together wrong.
[[noreturn]] void stop_without_opener() {
  std::cerr << "state() called before manage() for husk::Opener" << std::endl;
  std::fflush(nullptr);
  _exit(101);
}

}  // namespace

bool handle_open_in_browser(husk::Invoke& invoke, const husk::Opener& opener,
                            const husk::ScopeLists& scope) {
  if (invoke.request.cmd != kOpenInBrowser) return false;
  husk::StringArg url = husk::read_string_arg(invoke.request, "url", kOpenInBrowser);
  if (url.error) {
    invoke.respond(husk::Answer::error(*url.error));
    return true;
  }
  // Passed on unchanged and with no program; whether it opened is not reported.
  if (husk::opener_scope_allows(scope, *url.value, std::nullopt))
    (void)opener.open_path(*url.value, std::nullopt);
  invoke.respond(husk::Answer::success(nullptr));
  return true;
}

bool open_in_browser_handler(husk::Invoke& invoke) {
  if (invoke.request.cmd != kOpenInBrowser) return false;
  auto opener = invoke.app ? invoke.app->state<husk::Opener>() : nullptr;
  if (!opener) stop_without_opener();
  const husk::Authority* authority = invoke.app->manifest().authority.get();
  const husk::ScopeLists scope = authority ? authority->global_scope("opener") : husk::ScopeLists{};
  return handle_open_in_browser(invoke, *opener, scope);
}

}  // namespace zelt
