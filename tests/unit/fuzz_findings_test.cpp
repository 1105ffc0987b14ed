// Inputs that the fuzz targets (fuzz/) found to break a property, kept as
// plain unit cases so the fault cannot come back unnoticed.
#include <gtest/gtest.h>

#include "husk/core/url.hpp"

namespace {

TEST(FuzzFindings, UrlHostWithABareColonIsRefused) {
  // Accepting these gave host "a:b"-like values whose written form reads
  // back as a different host and port.
  const char* refused[] = {
      "hptt://:t8tt://:t0/",
      "http://a:b:/",
      "http://127.0.0.1:47881:/",
      "x://h:1:2/p",
  };
  for (const char* text : refused) {
    const auto url = husk::parse_url(text);
    EXPECT_FALSE(url) << text;
    if (!url) {
      EXPECT_EQ(url.error(), "invalid host character") << text;
    }
  }
}

TEST(FuzzFindings, UrlsStillAcceptedReadBackTheSame) {
  // Colons that stay legal next to the rule above: port, IPv6, userinfo.
  const char* accepted[] = {
      "http://[::1]:8080/", "http://user:pw@h:80/", "x://h:", "x://:80/", "a:////x",
  };
  for (const char* text : accepted) {
    auto url = husk::parse_url(text);
    ASSERT_TRUE(url) << text;
    auto again = husk::parse_url(url->to_string());
    ASSERT_TRUE(again) << url->to_string();
    EXPECT_EQ(again->host, url->host) << text;
    EXPECT_EQ(again->port, url->port) << text;
    EXPECT_EQ(again->path, url->path) << text;
  }
}

}  // namespace
