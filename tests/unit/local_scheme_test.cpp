// How the local scheme answers a page: which file of the compiled-in bundle
// a request URL reaches, the type it is served as, and the headers around it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "husk/core/assets.hpp"
#include "lib/bundle.hpp"

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kServiceOrigin = "https://www.quillon.net";

// The bytes of a file of the frontend folder, as the build compressed them.
std::string source_file(const std::string& key) {
  std::ifstream in(std::string(ZELT_SOURCE_DIR) + "/src" + key, std::ios::binary);
  EXPECT_TRUE(in) << key;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LocalScheme, ServesTheBundleAsThePageSeesIt) {
  struct Case {
    const char* url;
    const char* served_key;  // the file of src/ whose bytes come back
    const char* type;
  };
  const Case cases[] = {
      // The bare address, with and without the slash.
      {"husk://localhost", "/index.html", "text/html"},
      {"husk://localhost/", "/index.html", "text/html"},
      // Query and fragment play no part.
      {"husk://localhost/index.html?lang=en#top", "/index.html", "text/html"},
      {"husk://localhost/main.js?v=2", "/main.js", "text/javascript"},
      {"husk://localhost/styles.css#x?y", "/styles.css", "text/css"},
      // Unknown paths fall back to the starter page; its bytes are sniffed as
      // HTML before the ".png" suffix is looked at.
      {"husk://localhost/about", "/index.html", "text/html"},
      {"husk://localhost/assets", "/index.html", "text/html"},
      {"husk://localhost/logo.png", "/index.html", "text/html"},
      // The bundle's own entries, with the types of their suffixes.
      {"husk://localhost/index.html", "/index.html", "text/html"},
      {"husk://localhost/main.js", "/main.js", "text/javascript"},
      {"husk://localhost/styles.css", "/styles.css", "text/css"},
      {"husk://localhost/assets/husk.svg", "/assets/husk.svg", "image/svg+xml"},
      {"husk://localhost/assets/javascript.svg", "/assets/javascript.svg", "image/svg+xml"},
      // One trailing slash comes off; a doubled leading one loses one.
      {"husk://localhost/main.js/", "/main.js", "text/javascript"},
      {"husk://localhost//main.js", "/main.js", "text/javascript"},
      // Keys are case-sensitive.
      {"husk://localhost/Main.js", "/index.html", "text/html"},
      // The path is percent-decoded before it becomes a key.
      {"husk://localhost/assets%2Fhusk.svg", "/assets/husk.svg", "image/svg+xml"},
      {"husk://localhost/assets%2fjavascript.svg", "/assets/javascript.svg", "image/svg+xml"},
      {"husk://localhost/%6Dain.js", "/main.js", "text/javascript"},
      // Only "husk://localhost" has paths: any other host is the bare address.
      {"husk://otherhost/main.js", "/index.html", "text/html"},
      {"husk://127.0.0.1/assets/husk.svg", "/index.html", "text/html"},
  };
  const auto bundle = zelt::local_bundle();
  for (const auto& c : cases) {
    const auto response = bundle->serve_local(c.url, kServiceOrigin);
    EXPECT_EQ(response.status, 200) << c.url;
    EXPECT_EQ(response.body, source_file(c.served_key)) << c.url;
    // Exactly these two headers: no content security policy, nothing else.
    EXPECT_EQ(response.headers,
              (Headers{{"Access-Control-Allow-Origin", kServiceOrigin}, {"Content-Type", c.type}}))
        << c.url;
  }
}

TEST(LocalScheme, AllowsTheOriginOfTheAskingWebView) {
  const auto bundle = zelt::local_bundle();
  for (const char* origin : {"http://127.0.0.1:47831", "null", "husk://localhost"}) {
    const auto response = bundle->serve_local("husk://localhost/main.js", origin);
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), origin);
  }
}

TEST(LocalScheme, BundleHoldsTheFiveFilesOfTheFrontendFolder) {
  const auto bundle = zelt::local_bundle();
  const std::vector<std::string> keys = {"/assets/husk.svg", "/assets/javascript.svg",
                                         "/index.html", "/main.js", "/styles.css"};
  EXPECT_EQ(bundle->keys(), keys);
  for (const auto& key : keys) EXPECT_EQ(bundle->get(key), source_file(key)) << key;
  EXPECT_FALSE(bundle->get("index.html"));  // keys begin with "/"
  EXPECT_TRUE(bundle->global_csp_hashes().empty());
  EXPECT_TRUE(bundle->page_csp_hashes().empty());
}

}  // namespace
