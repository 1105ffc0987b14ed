// Scripts held until a web view's first document commits.
#include <gtest/gtest.h>

#include "husk/core/held_scripts.hpp"

namespace {

using Scripts = std::vector<std::string>;

TEST(HeldScripts, KeepsOrderAndHoldsAnIdenticalScriptOnce) {
  struct Case {
    const char* what;
    Scripts handed;
    Scripts released;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"distinct scripts in order", {"a", "b", "c"}, {"a", "b", "c"}},
      {"a repeat keeps its first place", {"a", "b", "a", "c", "b"}, {"a", "b", "c"}},
      {"scripts that differ only in length", {"x", "xx", "x"}, {"x", "xx"}},
  };
  for (const auto& c : cases) {
    husk::HeldScripts held;
    for (const auto& script : c.handed) held.hold(script);
    EXPECT_EQ(held.release(), c.released) << c.what;
    EXPECT_EQ(held.size(), 0u) << c.what;
  }
}

// A first load that never answers: an hour of the loop's once-a-second
// script, about 7 KB each, stays one copy.
TEST(HeldScripts, AnHourOfTheSameScriptIsHeldOnce) {
  const std::string script(7253, 's');
  husk::HeldScripts held;
  for (int second = 0; second < 3600; ++second) held.hold(script);
  EXPECT_EQ(held.size(), 1u);
  held.hold("after");
  EXPECT_EQ(held.release(), (Scripts{script, "after"}));
  held.hold(script);  // a new queue after the release holds it again
  EXPECT_EQ(held.size(), 1u);
}

}  // namespace
