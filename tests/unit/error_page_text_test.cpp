// The error page as the shell fills it: the texts in their places, the
// failed address's host where a text names it, and nothing a page wrote
// read as markup or as a mark.
#include <gtest/gtest.h>

#include <string>

#include "husk/core/error_page_text.hpp"
#include "husk/core/url.hpp"
#include "husk/embedded.hpp"
#include "lib/shell_texts.hpp"

namespace {

using husk::ErrorPageTexts;
using husk::fill_error_page;
using husk::shown_host;

TEST(ErrorPageText, ShowsTheHostOfTheFailedAddress) {
  // 253 characters, the longest name DNS has.
  const std::string dns_longest = std::string(61, 'a') + "." + std::string(63, 'b') + "." +
                                  std::string(63, 'c') + "." + std::string(59, 'd') + ".net";
  ASSERT_EQ(dns_longest.size(), 253u);
  const std::string longer = "www.quillon.net." + std::string(300, 'x') + ".evil.example";
  struct Case {
    std::string uri;
    std::string shown;
  };
  const Case cases[] = {
      {"https://www.quillon.net/a?b#c", "www.quillon.net"},
      {"https://WWW.Quillon.NET:8443/", "www.quillon.net"},
      {"https://user:secret@www.quillon.net/", "www.quillon.net"},
      {"https://[::1]:47821/", "[::1]"},
      {"https://127.0.0.1:47821/faults/watch.html", "127.0.0.1"},
      {"https://" + dns_longest + "/", dns_longest},
      // Longer than any name DNS can resolve: its end, where the site it
      // belongs to is named, and never its start alone.
      {"https://" + longer + "/",
       "\u2026" + longer.substr(longer.size() - (husk::kLongestShownHost - 3))},
      {"not an address", "this page"},
      {"data:text/html,hi", "this page"},
      {"https://<b>x</b>/", "this page"},
      {"", "this page"},
  };
  for (const auto& c : cases) {
    const std::string shown = shown_host(c.uri, "this page");
    EXPECT_EQ(shown, c.shown) << c.uri;
    EXPECT_LE(shown.size(), husk::kLongestShownHost) << c.uri;
  }
}

TEST(ErrorPageText, CutsALongHostAtACharacterBoundary) {
  // Hosts the parser passes with characters of two bytes, the cut falling
  // on each byte of one in turn: never half a character.
  std::string twice;
  for (int i = 0; i < 200; ++i) twice += "\u00e9";
  for (const std::string prefix : {"", "x"}) {
    for (const std::string suffix : {".example", ".exampl"}) {
      const std::string host = prefix + twice + suffix;
      const std::string shown = shown_host("https://" + host + "/", "");
      EXPECT_EQ(husk::utf8_lossy(shown), shown) << host;
      EXPECT_LE(shown.size(), husk::kLongestShownHost) << host;
      EXPECT_GE(shown.size(), husk::kLongestShownHost - 1) << host;
      EXPECT_EQ(shown.rfind("\u2026\u00e9", 0), 0u) << host;
      EXPECT_EQ(shown.substr(shown.size() - suffix.size()), suffix) << host;
    }
  }
}

TEST(ErrorPageText, FillsEachTextOnceAndEscaped) {
  const std::string page = "<h1>@TITLE@</h1><p>@MESSAGE@</p><button>@BUTTON@</button>";
  struct Case {
    const char* what;
    ErrorPageTexts texts;
    const char* host;
    const char* filled;
  };
  const Case cases[] = {
      {"the host in the message",
       {"Not secure", "\u201c{host}\u201d cannot be verified.", "Try Again"},
       "www.quillon.net",
       "<h1>Not secure</h1><p>\u201cwww.quillon.net\u201d cannot be verified.</p>"
       "<button>Try Again</button>"},
      {"a host with markup is text",
       {"{host}", "a {host} b", "x"},
       "<img src=x onerror=alert(1)>&\"'",
       "<h1>&lt;img src=x onerror=alert(1)&gt;&amp;&quot;'</h1>"
       "<p>a &lt;img src=x onerror=alert(1)&gt;&amp;&quot;' b</p><button>x</button>"},
      {"marks in the host or the texts are not read again",
       {"@MESSAGE@", "{host}", "@TITLE@"},
       "@BUTTON@{host}",
       "<h1>@MESSAGE@</h1><p>@BUTTON@{host}</p><button>@TITLE@</button>"},
      {"texts without the mark stay as they are",
       {"Offline", "Check the network.", "Retry"},
       "ignored.example",
       "<h1>Offline</h1><p>Check the network.</p><button>Retry</button>"},
  };
  for (const auto& c : cases) EXPECT_EQ(fill_error_page(page, c.texts, c.host), c.filled) << c.what;
}

// The page the program shows: each of its texts in its element, the host
// named once, and no mark left.
TEST(ErrorPageText, TheProgramsPageNamesTheHost) {
  const husk::ShellTexts texts = zelt::shell_texts();
  const std::string page = fill_error_page(husk::pages::error, texts.insecure, "a&b.example");
  const std::string message =
      husk::fill_marks(texts.insecure.message, {{"{host}", "a&amp;b.example"}});
  EXPECT_NE(page.find("<h1 id=\"title\">" + texts.insecure.title + "</h1>"), std::string::npos);
  EXPECT_NE(page.find("<p id=\"message\">" + message + "</p>"), std::string::npos);
  EXPECT_NE(page.find(">" + texts.insecure.button + "</button>"), std::string::npos);
  EXPECT_EQ(page.find('@'), std::string::npos);
  EXPECT_EQ(page.find("{host}"), std::string::npos);
  EXPECT_EQ(page.find("a&b"), std::string::npos);
}

}  // namespace
