// Results and the stop: a value and a reason never pass for each other (not
// even when the value is a text), and a stop leaves its text, whatever was
// still buffered, and status 101.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <variant>

#include "husk/core/result.hpp"
#include "husk/core/stop.hpp"

namespace {

// Value and reason are both texts here, and "abc" and "" appear on each side, so only what the
// result was built from, a string or a Failure, can decide ok().
TEST(Result, TellsAValueFromAReason) {
  struct Case {
    const char* what;
    husk::Result<std::string> result;
    bool ok;
    std::string text;  // the value, or the reason
  };
  const Case cases[] = {
      {"a value", std::string("abc"), true, "abc"},
      {"an empty value", std::string(), true, ""},
      {"a reason", husk::Failure{"abc"}, false, "abc"},
      {"an empty reason", husk::Failure{}, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.ok(), c.ok) << c.what;
    EXPECT_EQ(static_cast<bool>(c.result), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(*c.result, c.text) << c.what;
      EXPECT_EQ(c.result->size(), c.text.size()) << c.what;
      // Asking for the side that is not held throws rather than giving back an empty text.
      EXPECT_THROW((void)c.result.error(), std::bad_variant_access) << c.what;
    } else {
      EXPECT_EQ(c.result.error(), c.text) << c.what;
      EXPECT_THROW((void)c.result.value(), std::bad_variant_access) << c.what;
    }
  }
}

TEST(Result, StatusIsSuccessUnlessGivenAReason) {
  struct Case {
    const char* what;
    husk::Status status;
    bool ok;
    std::string reason;
  };
  // {} is a success while Failure{} is a failure without words, so an empty reason must not be
  // taken for success.
  const Case cases[] = {
      {"success", {}, true, ""},
      {"a reason", husk::Failure{"no thread"}, false, "no thread"},
      {"an empty reason", husk::Failure{}, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.status.ok(), c.ok) << c.what;
    EXPECT_EQ(static_cast<bool>(c.status), c.ok) << c.what;
    if (c.ok) {
      EXPECT_THROW((void)c.status.error(), std::bad_variant_access) << c.what;
    } else {
      EXPECT_EQ(c.status.error(), c.reason) << c.what;
    }
  }
}

TEST(Result, HandsOverAValueThatCannotBeCopied) {
  husk::Result<std::unique_ptr<int>> result(std::make_unique<int>(7));
  **result += 1;
  // The move lets the pointer itself leave the result, since a unique_ptr cannot be copied. Its
  // int was raised in place from 7 to 8 just before.
  std::unique_ptr<int> taken = *std::move(result);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 8);
}

TEST(Stop, WritesTheTextThenEndsWithStatus101) {
  // In this style the child process starts the test binary anew instead of continuing from a bare
  // fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The anchors make the pattern cover all of stderr, so extra output on either side fails too.
  EXPECT_EXIT(husk::stop_process("cannot go on"), testing::ExitedWithCode(101), "^cannot go on\n$");
  // The text is out before the backend takes anything down.
  EXPECT_EXIT(husk::stop_process("cannot go on", [] { std::cerr << "windows gone"; }),
              testing::ExitedWithCode(101), "^cannot go on\nwindows gone$");
}

TEST(Stop, FlushesWhatOpenStreamsStillHold) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string path = testing::TempDir() + "zelt_stop_stream.txt";
  std::remove(path.c_str());
  // The file stays open and unflushed, so its text reaches the disk only if stop_process flushes
  // it. A failed fopen exits with 1, which cannot pass for 101. The child has ended before the
  // parent reads the file.
  EXPECT_EXIT(
      {
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (!file) std::_Exit(1);
        std::fputs("held in the buffer", file);
        husk::stop_process("stopped");
      },
      testing::ExitedWithCode(101), "^stopped\n$");
  std::ifstream written(path);
  std::stringstream text;
  text << written.rdbuf();
  EXPECT_EQ(text.str(), "held in the buffer");
  std::remove(path.c_str());
}

}  // namespace
