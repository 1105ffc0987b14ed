#include "lib/reinjection.hpp"

#include <chrono>
#include <system_error>
#include <thread>

namespace zelt {
namespace {

// The script guards itself, so the loop needs no idea of page loads: it
// evaluates once a second and a document that has the script ignores it.
[[noreturn]] void reinjection_loop(husk::Webview view, std::string_view script) {
  for (;;) {
    // Sleeping first: the first evaluation comes a second after start-up.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The request owns its copy; it fails only once the event loop has
    // gone, and then the process is ending anyway.
    (void)view.eval(std::string(script));
  }
}

}  // namespace

husk::Status start_reinjection(husk::Webview view, std::string_view script) {
  try {
    // Never joined: the loop ends with the process.
    std::thread(reinjection_loop, std::move(view), script).detach();
  } catch (const std::system_error& error) {
    return husk::Failure{"failed to spawn thread: " + error.code().message()};
  }
  return {};
}

}  // namespace zelt
