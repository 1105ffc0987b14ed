#include "lib/open_in_browser.hpp"

#include "husk/core/command_args.hpp"
#include "husk/core/opener_commands.hpp"
#include "husk/core/stop.hpp"

namespace zelt {

bool handle_open_in_browser(husk::Invoke& invoke, const husk::Opener& opener,
                            const husk::ScopeLists& scope) {
  if (invoke.request.cmd != kOpenInBrowser) return false;
  auto url = husk::read_string_arg(invoke.request, "url", kOpenInBrowser);
  if (!url) {
    invoke.respond(husk::Answer::error(url.error()));
    return true;
  }
  // Passed on unchanged and with no program; whether it opened is not reported.
  if (husk::opener_scope_allows(scope, *url, std::nullopt))
    (void)opener.open_path(*url, std::nullopt);
  invoke.respond(husk::Answer::success(nullptr));
  return true;
}

bool open_in_browser_handler(husk::Invoke& invoke) {
  if (invoke.request.cmd != kOpenInBrowser) return false;
  auto opener = invoke.app ? invoke.app->state<husk::Opener>() : nullptr;
  // The opener state is installed while the application is built, before any
  // page exists; a request without it means the program was put together wrong.
  if (!opener) husk::stop_process("state() called before manage() for husk::Opener");
  const husk::ScopeLists scope =
      husk::opener_scope(invoke.app->manifest().authority.get(), invoke.acl);
  return handle_open_in_browser(invoke, *opener, scope);
}

}  // namespace zelt
