#include "lib/open_in_browser.hpp"

#include <optional>
#include <string>

#include "husk/core/command_args.hpp"
#include "husk/core/debug_log.hpp"
#include "husk/core/opener_commands.hpp"
#include "husk/core/stop.hpp"
#include "husk/core/url.hpp"
#include "lib/service_site.hpp"

namespace zelt {
namespace {

// The page a refusal names: the sender, or the page on screen when the
// sender is the service's own but the window has already left it.
std::optional<std::string> foreign_page(const husk::Request& request,
                                        const husk::ServiceSite& site) {
  if (!site.includes(request.url)) return request.url;
  if (!site.includes(request.committed_url)) return request.committed_url;
  return std::nullopt;
}

// The page's origin rather than its whole address: the answer goes back to
// that page, which knows its own path.
std::string origin_of(const std::string& url) {
  auto parsed = husk::parse_url(url);
  return parsed ? parsed->origin() : std::string("null");
}

void refuse(husk::Invoke& invoke, const std::string& page) {
  const auto& request = invoke.request;
  const auto url = husk::read_string_arg(request, "url", kOpenInBrowser);
  husk::debug_log("open_in_browser: refused " + (url ? *url : std::string("a call without a url")) +
                  " from " + request.url + " (window showing " + request.committed_url + ")");
  invoke.respond(husk::Answer::error(std::string("Command ") + kOpenInBrowser +
                                     " not allowed for " + origin_of(page) +
                                     ": only the service's own pages may open addresses"));
}

}  // namespace

bool handle_open_in_browser(husk::Invoke& invoke, const husk::Opener& opener,
                            const husk::ScopeLists& scope, const husk::ServiceSite& site) {
  if (invoke.request.cmd != kOpenInBrowser) return false;
  // Any site the window's links lead to has the same bridge as the
  // service's pages; only the service may start programs on the desktop.
  if (auto page = foreign_page(invoke.request, site)) {
    refuse(invoke, *page);
    return true;
  }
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
  return handle_open_in_browser(invoke, *opener, scope, service_site());
}

}  // namespace zelt
