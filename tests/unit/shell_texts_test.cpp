// The prompt's question with the asking site and its device filled in.
#include <gtest/gtest.h>

#include "husk/core/shell_texts.hpp"

namespace {

TEST(ShellTexts, FillsTheSiteAndDeviceIntoTheQuestion) {
  struct Case {
    const char* question;
    const char* site;
    const char* device;
    const char* filled;
  };
  const Case cases[] = {
      {"“{site}”想要使用你的{device}。", "www.quillon.net", "麦克风",
       "“www.quillon.net”想要使用你的麦克风。"},
      {"{device} for {site}, {site} again", "a", "b", "b for a, a again"},
      // A value that looks like a mark stays as it is.
      {"{site} / {device}", "{device}", "{site}", "{device} / {site}"},
      {"no marks", "a", "b", "no marks"},
      {"{sit} {site", "a", "b", "{sit} {site"},
      {"", "a", "b", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(husk::fill_prompt_question(c.question, c.site, c.device), c.filled) << c.question;
}

}  // namespace
