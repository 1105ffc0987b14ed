#include "lib/open_in_browser.hpp"

#include "husk/core/command_args.hpp"
#include "husk/core/debug_log.hpp"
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
  // Passed on unchanged and with no program; whether it opened is not
  // reported to the page, only to the debug log.
  if (husk::opener_scope_allows(scope, *url, std::nullopt)) {
    if (auto opened = opener.open_path(*url, std::nullopt); !opened)
      husk::debug_log("open_in_browser: " + *url + " did not open: " + opened.error());
  }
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
