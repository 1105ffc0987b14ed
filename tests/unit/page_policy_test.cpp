// What a page may have shown, and who a camera or microphone prompt names.
#include <gtest/gtest.h>

#include "husk/core/page_policy.hpp"

namespace {

TEST(PagePolicy, ResponsesTheEngineWouldSaveOrCannotShowAreRefused) {
  struct Case {
    bool displayable;
    const char* disposition;
    bool shown;
  };
  const Case cases[] = {
      {true, "", true},
      {true, "inline", true},
      {true, "inline; filename=\"a.pdf\"", true},
      {true, "attachment", false},
      {true, "attachment; filename=\"payload.bin\"", false},
      {true, "  ATTACHMENT ;filename=x", false},
      {true, "Attachment", false},
      {true, "attachments", true},  // another token, not the attachment type
      {true, "inline; filename=\"attachment\"", true},
      {false, "", false},  // bytes the engine cannot display
      {false, "inline", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(husk::response_may_be_shown(c.displayable, c.disposition), c.shown)
        << c.displayable << " '" << c.disposition << "'";
}

TEST(PagePolicy, APromptNamesTheShownSiteOrIsNotShownAtAll) {
  struct Case {
    const char* shown;
    const char* current;
    std::optional<std::string> asker;
  };
  const Case cases[] = {
      {"https://www.quillon.net/a", "https://www.quillon.net/a", "www.quillon.net"},
      // The same document after pushState, or a load within its own origin.
      {"https://www.quillon.net/a", "https://www.quillon.net/b?x#y", "www.quillon.net"},
      {"http://127.0.0.1:8000/x", "http://127.0.0.1:8000/204", "127.0.0.1"},
      // A page on its way to another site: that site must not be named.
      {"https://evil.example/", "https://www.quillon.net/", std::nullopt},
      {"http://127.0.0.1:8000/x", "http://localhost:8000/204", std::nullopt},
      {"http://127.0.0.1:8000/x", "http://127.0.0.1:8001/x", std::nullopt},
      {"http://www.quillon.net/", "https://www.quillon.net/", std::nullopt},
      // Nothing shown yet, or an address that does not parse.
      {"", "https://www.quillon.net/", std::nullopt},
      {"https://www.quillon.net/", "", std::nullopt},
      // Documents without a host are named by the caller's own words.
      {"data:text/html,x", "data:text/html,x", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(husk::permission_asker(c.shown, c.current), c.asker) << c.shown << " / " << c.current;
}

}  // namespace
