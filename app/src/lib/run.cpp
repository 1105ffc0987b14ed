/*
 * Configures the builder, has a separate thread create the manifest, then builds the application
 * and enters its event loop. The job handed to that thread lives on build_manifest's stack, so
 * build_manifest must join the thread before it reads the result or returns. A failure inside the
 * thread is printed there and leaves the manifest empty; the joining side sees this and stops the
 * process.
 */
#include "lib/run.hpp"

#include <pthread.h>

#include <cstring>
#include <iostream>
#include <optional>

#include "husk/core/app.hpp"
#include "husk/core/opener.hpp"
#include "husk/core/stop.hpp"
#include "lib/manifest.hpp"
#include "lib/notifying_sites.hpp"
#include "lib/open_in_browser.hpp"
#include "lib/setup.hpp"
#include "lib/shell_texts.hpp"

namespace zelt {
namespace {

constexpr const char* kManifestThreadName = "generated husk context creation";
constexpr std::size_t kManifestThreadStack = 8 * 1024 * 1024;

// Shared by both threads without a lock: the creator fills it before pthread_create and reads it
// only after pthread_join.
struct ManifestJob {
  const ManifestGenerator* generate;
  std::optional<husk::Manifest> manifest;
};

void report_thread_failure(const std::string& reason) {
  std::cerr << "thread '" << kManifestThreadName << "' failed: " << reason << std::endl;
}

// An exception must not leave the thread: it would end the process with an
// abort instead of the stop text and status 101.
std::optional<husk::Manifest> generate_on_this_thread(const ManifestGenerator& generate) {
  try {
    auto result = generate();
    if (!result) {
      report_thread_failure(result.error());
      return std::nullopt;
    }
    return *std::move(result);
  } catch (const std::exception& e) {
    report_thread_failure(e.what());
  } catch (...) {
    report_thread_failure("an exception of unknown type");
  }
  return std::nullopt;
}

void* create_manifest(void* arg) {
  auto* job = static_cast<ManifestJob*>(arg);
  // Linux keeps 15 bytes of a thread name; messages use the full one.
  pthread_setname_np(pthread_self(), std::string(kManifestThreadName).substr(0, 15).c_str());
  job->manifest = generate_on_this_thread(*job->generate);
  // The exit value mirrors the optional: the job's address on success, null when no manifest was
  // made.
  return job->manifest ? job : nullptr;
}

}  // namespace

husk::Manifest build_manifest(const ManifestGenerator& generate) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kManifestThreadStack);
  pthread_t thread;
  ManifestJob job{&generate, std::nullopt};
  // pthread_create returns its error number and does not set errno, so rc is what strerror gets
  // below.
  int rc = pthread_create(&thread, &attr, create_manifest, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0)
    husk::stop_process(std::string("unable to create thread with 8MiB stack: ") +
                       std::strerror(rc));
  void* ended = nullptr;
  pthread_join(thread, &ended);
  if (!ended || !job.manifest)
    husk::stop_process("the generated Husk `Context` panicked during creation");
  return std::move(*job.manifest);
}

void run() {
  husk::Builder builder;
  builder.plugin(husk::opener_plugin({.open_links = true}));
  builder.invoke_handler(open_in_browser_handler);
  builder.setup(setup);
  builder.texts(shell_texts());
  builder.notifying_sites(notifying_sites());

  // build_manifest stops the process itself on failure, so only the build step after it needs a
  // check here.
  husk::Manifest manifest = build_manifest(program_manifest);
  auto built = builder.build(std::move(manifest));
  if (!built) husk::stop_process("error while running husk application: " + built.error());
  built->run([](husk::App&, husk::RunEvent) {});
}

}  // namespace zelt
