/*
 * Runs parse_version over texts it must accept and texts it must refuse. An accepted text has to
 * give the expected fields and come back unchanged from to_string; a refused one has to carry a
 * reason that is not empty.
 */
#include <gtest/gtest.h>

#include "husk/core/semver.hpp"

namespace {

struct ValidCase {
  const char* text;
  husk::Version expected;
};

TEST(Semver, ParsesValidVersions) {
  const ValidCase cases[] = {
      {"0.1.0", {0, 1, 0, {}, {}}},
      {"10.20.30", {10, 20, 30, {}, {}}},
      {"1.0.0-alpha.1", {1, 0, 0, {"alpha", "1"}, {}}},
      {"1.0.0-x-y.0a", {1, 0, 0, {"x-y", "0a"}, {}}},
      {"1.0.0+build.007", {1, 0, 0, {}, {"build", "007"}}},
      {"1.2.3-rc.1+sha.5114f85", {1, 2, 3, {"rc", "1"}, {"sha", "5114f85"}}},
      {"18446744073709551615.0.0", {18446744073709551615ull, 0, 0, {}, {}}},
  };
  for (const auto& c : cases) {
    auto v = husk::parse_version(c.text);
    // Ends the test on a refusal, because the lines below read the value.
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(*v, c.expected) << c.text;
    EXPECT_EQ(v->to_string(), c.text);
  }
}

TEST(Semver, RejectsInvalidTexts) {
  // A numeric pre-release part may not start with zero ("01"), though "0a" and the build part
  // "007" are accepted above. The last text is one more than the largest 64-bit number.
  const char* cases[] = {"",         "1",      "1.2",       "1.2.3.4",
                         "01.2.3",   "1.2.-3", "1.2.3-",    "1.2.3-a..b",
                         "1.2.3-01", "1.2.3+", "v1.2.3",    " 1.2.3",
                         "1.2.3 ",   "1.2.x",  "1.2.3-a_b", "18446744073709551616.0.0"};
  for (const char* text : cases) {
    const auto version = husk::parse_version(text);
    EXPECT_FALSE(version) << '"' << text << '"';
    if (!version) {
      EXPECT_FALSE(version.error().empty()) << text;
    }
  }
}

}  // namespace
