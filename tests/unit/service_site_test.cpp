// Which addresses are the service's own pages, for a service at
// https://www.quillon.net/ and one on a loopback address with a port.
#include <gtest/gtest.h>

#include "husk/core/service_site.hpp"

namespace {

struct Case {
  const char* url;
  bool included;
};

TEST(ServiceSite, TheHomePlaceTheParentDomainOverHttpsAndTheLocalPages) {
  const husk::ServiceSite site("https://www.quillon.net/", "quillon.net");
  const Case cases[] = {
      {"https://www.quillon.net/", true},
      {"https://www.quillon.net:443/inbox?x=1#y", true},
      {"https://WWW.Quillon.NET/", true},
      {"https://quillon.net/", true},
      {"https://mail.eu.quillon.net/a", true},
      {"https://www.quillon.net./", true},
      {"https://www.quillon.net:8443/", true},  // the domain's hosts are the service's
      {"husk://localhost/index.html", true},
      // Plain http under the domain is not the home page's place: anyone on
      // the way could have written it.
      {"http://www.quillon.net/", false},
      {"http://mail.quillon.net/", false},
      {"wss://www.quillon.net/", false},
      // Look-alikes.
      {"https://evilquillon.net/", false},
      {"https://quillon.net.evil.example/", false},
      {"https://www.quillon.net@evil.example/", false},
      {"https://evil.example/?https://www.quillon.net/", false},
      {"https://evil.example/#@www.quillon.net", false},
      {"husk://localhost.evil/", false},
      {"husk://other/", false},
      // What is not a page of any site.
      {"about:blank", false},
      {"data:text/html,hi", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"/relative", false},
      {"", false},
  };
  for (const auto& [url, included] : cases) EXPECT_EQ(site.includes(url), included) << url;
}

TEST(ServiceSite, AHomeOnALoopbackPortIsThatPortAlone) {
  const husk::ServiceSite site("http://127.0.0.1:47811/", "127.0.0.1");
  const Case cases[] = {
      {"http://127.0.0.1:47811/bridge/calls.html", true},
      {"https://127.0.0.1/", true},  // https on the parent domain itself
      {"http://127.0.0.1:47812/", false},
      {"http://127.0.0.1/", false},
      {"http://localhost:47811/", false},
      {"http://127.0.0.2:47811/", false},
  };
  for (const auto& [url, included] : cases) EXPECT_EQ(site.includes(url), included) << url;
}

TEST(ServiceSite, AnEmptyOrDottedParentDomainAddsNothing) {
  const husk::ServiceSite bare("https://www.quillon.net/", "");
  EXPECT_TRUE(bare.includes("https://www.quillon.net/"));
  EXPECT_FALSE(bare.includes("https://quillon.net/"));
  EXPECT_FALSE(bare.includes("https://example.com/"));
  const husk::ServiceSite dotted("https://www.quillon.net/", ".Quillon.net.");
  EXPECT_TRUE(dotted.includes("https://app.quillon.net/"));
  const husk::ServiceSite unparsable("not a url", "quillon.net");
  EXPECT_TRUE(unparsable.includes("https://app.quillon.net/"));
  EXPECT_FALSE(unparsable.includes("http://app.quillon.net/"));
}

}  // namespace
