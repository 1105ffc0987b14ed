// Building the manifest on its own thread: every way it can fail ends the
// process with the stop text and status 101, never with an abort.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "lib/run.hpp"

namespace {

using zelt::ManifestGenerator;

// Each row makes the generator fail in a different way, by a returned failure, a standard
// exception or a thrown int, and pairs it with the reason that must appear in the stop text.
TEST(ManifestCreation, EveryFailureStopsWithTheStopTextAndStatus101) {
  struct Case {
    const char* what;
    ManifestGenerator generate;
    const char* reason;
  };
  const Case cases[] = {
      {"an error text", [] { return husk::Result<husk::Manifest>(husk::Failure{"no good"}); },
       "no good"},
      {"a standard exception",
       []() -> husk::Result<husk::Manifest> { throw std::runtime_error("broken"); }, "broken"},
      {"out of memory", []() -> husk::Result<husk::Manifest> { throw std::bad_alloc(); },
       "std::bad_alloc"},
      {"anything else", []() -> husk::Result<husk::Manifest> { throw 42; },
       "an exception of unknown type"},
  };
  // The threadsafe style runs the test program afresh for each death test instead of only forking
  // it, which matters for code that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& c : cases) {
    const std::string expected = std::string("thread 'generated husk context creation' failed: ") +
                                 c.reason +
                                 "\nthe generated Husk `Context` panicked during creation";
    // The expected text is a regular expression searched for in the child's stderr, so a reason
    // with special characters would need escaping.
    EXPECT_EXIT(zelt::build_manifest(c.generate), testing::ExitedWithCode(101), expected) << c.what;
  }
}

TEST(ManifestCreation, AManifestComesBack) {
  husk::Manifest manifest = zelt::build_manifest([] {
    husk::Manifest m;
    // An arbitrary marker width, so the check below can tell this manifest from one made
    // elsewhere.
    m.default_window_icon.width = 77;
    return husk::Result<husk::Manifest>(std::move(m));
  });
  EXPECT_EQ(manifest.default_window_icon.width, 77u);
}

}  // namespace
