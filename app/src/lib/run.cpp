#include "lib/run.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <optional>

#include "husk/core/app.hpp"
#include "husk/core/opener.hpp"
#include "lib/context.hpp"
#include "lib/open_in_browser.hpp"
#include "lib/setup.hpp"

namespace zelt {
namespace {

constexpr const char* kContextThreadName = "generated husk context creation";
constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

[[noreturn]] void stop(const std::string& text) {
  std::cerr << text << std::endl;
  _exit(101);
}

struct ContextJob {
  std::optional<husk::Manifest> manifest;
};

void* create_context(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  // Linux keeps 15 bytes of a thread name; messages use the full one.
  pthread_setname_np(pthread_self(), std::string(kContextThreadName).substr(0, 15).c_str());
  auto result = generate_context();
  if (auto* error = std::get_if<std::string>(&result)) {
    std::cerr << "thread '" << kContextThreadName << "' failed: " << *error << std::endl;
    return nullptr;
  }
  job->manifest = std::move(std::get<husk::Manifest>(result));
  return job;
}

// Builds the manifest on its own thread with an 8 MiB stack and waits for it.
husk::Manifest build_manifest() {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread;
  ContextJob job;
  int rc = pthread_create(&thread, &attr, create_context, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) stop(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  void* ended = nullptr;
  pthread_join(thread, &ended);
  if (!ended || !job.manifest) stop("the generated Husk `Context` panicked during creation");
  return std::move(*job.manifest);
}

}  // namespace

void run() {
  husk::Builder builder;
  builder.plugin(husk::opener_plugin({.open_links = true}));
  builder.invoke_handler(open_in_browser_handler);
  builder.setup(setup);

  husk::Manifest manifest = build_manifest();
  auto built = builder.build(std::move(manifest));
  if (auto* error = std::get_if<std::string>(&built))
    stop("error while running husk application: " + *error);
  std::get<husk::App>(built).run([](husk::App&, husk::RunEvent) {});
}

}  // namespace zelt
