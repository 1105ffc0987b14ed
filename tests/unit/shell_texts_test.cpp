// The prompt's question with the asking site and its device filled in, and
// the program's own words for every text, as its data file has them.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "husk/core/shell_texts.hpp"
#include "lib/shell_texts.hpp"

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

// The build writes the program's texts from app/src/lib/shell_texts.json:
// each text arrives as the file has it (the end-to-end tests read the file
// for what the window shows), and none is left at the shell's English.
TEST(ShellTexts, TheProgramHasEveryTextOfItsDataFile) {
  std::ifstream file(std::string(ZELT_SOURCE_DIR) + "/app/src/lib/shell_texts.json");
  ASSERT_TRUE(file);
  const nlohmann::json data = nlohmann::json::parse(file);
  const husk::ShellTexts texts = zelt::shell_texts();
  const husk::ShellTexts english;
  struct Case {
    nlohmann::json::json_pointer key;
    const std::string& program;
    const std::string& shell;
  };
  const Case cases[] = {
      {"/offline/title"_json_pointer, texts.offline.title, english.offline.title},
      {"/offline/message"_json_pointer, texts.offline.message, english.offline.message},
      {"/offline/button"_json_pointer, texts.offline.button, english.offline.button},
      {"/crashed/title"_json_pointer, texts.crashed.title, english.crashed.title},
      {"/crashed/message"_json_pointer, texts.crashed.message, english.crashed.message},
      {"/crashed/button"_json_pointer, texts.crashed.button, english.crashed.button},
      {"/insecure/title"_json_pointer, texts.insecure.title, english.insecure.title},
      {"/insecure/message"_json_pointer, texts.insecure.message, english.insecure.message},
      {"/insecure/button"_json_pointer, texts.insecure.button, english.insecure.button},
      {"/prompt_title"_json_pointer, texts.prompt_title, english.prompt_title},
      {"/prompt_question"_json_pointer, texts.prompt_question, english.prompt_question},
      {"/unnamed_site"_json_pointer, texts.unnamed_site, english.unnamed_site},
      {"/camera"_json_pointer, texts.camera, english.camera},
      {"/microphone"_json_pointer, texts.microphone, english.microphone},
      {"/camera_and_microphone"_json_pointer, texts.camera_and_microphone,
       english.camera_and_microphone},
      {"/allow"_json_pointer, texts.allow, english.allow},
      {"/deny"_json_pointer, texts.deny, english.deny},
      {"/fullscreen_hint"_json_pointer, texts.fullscreen_hint, english.fullscreen_hint},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(data.contains(c.key)) << c.key.to_string();
    EXPECT_EQ(c.program, data.at(c.key).get<std::string>()) << c.key.to_string();
    EXPECT_NE(c.program, c.shell) << c.key.to_string();
  }
}

}  // namespace
