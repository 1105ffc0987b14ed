/*
 * Pins down how URL text is split into parts and how percent escapes become UTF-8, using tables of
 * inputs and expected results. The tests share no state, and each loops over its own table, so
 * failure messages print the input to identify the row.
 */
#include <gtest/gtest.h>

#include "husk/core/url.hpp"

namespace {

TEST(Url, ParsesAbsoluteUrls) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;  // nullptr: no authority
    int port;          // -1: none written
    const char* path;
    const char* origin;
  };
  const Case cases[] = {
      {"https://www.quillon.net/", "https", "www.quillon.net", -1, "/", "https://www.quillon.net"},
      {"HTTPS://WWW.Quillon.NET", "https", "www.quillon.net", -1, "/", "https://www.quillon.net"},
      {"http://127.0.0.1:47811/a/b?x=1#f", "http", "127.0.0.1", 47811, "/a/b",
       "http://127.0.0.1:47811"},
      {"https://user:pw@host:443/p", "https", "host", 443, "/p", "https://host:443"},
      {"http://[::1]:8080/", "http", "[::1]", 8080, "/", "http://[::1]:8080"},
      {"husk://localhost/index.html", "husk", "localhost", -1, "/index.html", "husk://localhost"},
      {"mailto:someone@example.com", "mailto", nullptr, -1, "someone@example.com", "null"},
      {"data:text/html,<p>hi</p>", "data", nullptr, -1, "text/html,<p>hi</p>", "null"},
      {"file:///etc/passwd", "file", "", -1, "/etc/passwd", "null"},
  };
  for (const auto& c : cases) {
    auto url = husk::parse_url(c.text);
    // Stops the whole test on failure, because the lines below dereference url; error() is
    // evaluated only in that case.
    ASSERT_TRUE(url) << c.text << ": " << url.error();
    EXPECT_EQ(url->scheme, c.scheme) << c.text;
    EXPECT_EQ(url->host.has_value(), c.host != nullptr) << c.text;
    if (c.host) {
      EXPECT_EQ(*url->host, c.host) << c.text;
    }
    EXPECT_EQ(url->port.has_value(), c.port >= 0) << c.text;
    if (c.port >= 0) {
      EXPECT_EQ(*url->port, static_cast<unsigned>(c.port)) << c.text;
    }
    EXPECT_EQ(url->path, c.path) << c.text;
    EXPECT_EQ(url->origin(), c.origin) << c.text;
  }
}

TEST(Url, RejectsWhatIsNotAnAbsoluteUrl) {
  // An empty host fails for http, although the table above accepts it for file. Port 99999 exceeds
  // the 16-bit limit of 65535.
  const char* cases[] = {
      "",        "not a url",           "/relative/path",     "www.quillon.net", "1http://x/",
      "http://", "https://host:99999/", "https://host:12ab/", "http://ho st/",   "://x"};
  for (const char* text : cases) {
    const auto url = husk::parse_url(text);
    EXPECT_FALSE(url) << '"' << text << '"';
    if (!url) {
      EXPECT_FALSE(url.error().empty()) << text;
    }
  }
}

TEST(Url, PercentDecodingReplacesInvalidUtf8) {
  // Escapes turn into bytes before UTF-8 is checked, so three escapes can form one character. EF
  // BF BD is U+FFFD, given once per bad byte: ED A0 80 yields three. Malformed escapes stay as
  // written.
  const std::pair<const char*, const char*> cases[] = {
      {"/assets%2Fhusk.svg", "/assets/husk.svg"},
      {"%E4%BD%A0%E5%A5%BD", "\xE4\xBD\xA0\xE5\xA5\xBD"},
      {"%FF", "\xEF\xBF\xBD"},
      {"%C3", "\xEF\xBF\xBD"},
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is not UTF-8
      {"100%", "100%"},
      {"%zz%4", "%zz%4"},
      {"a%20b", "a b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(husk::percent_decode_lossy(in), out) << in;
}

}  // namespace
