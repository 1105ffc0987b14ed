// The asset bundle on small fixture bundles: streams that do not decode,
// the answer when nothing is found, the type decided by the requested path,
// and the origin a web view's answers allow.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "husk/core/assets.hpp"
// zelt::local_assets, the generated table behind zelt::local_bundle(), read
// here for its raw streams.
#include "zelt/embedded.hpp"

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

std::string compress(const std::string& text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
  std::size_t size = out.size();
  const bool ok = BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, 22, BROTLI_MODE_TEXT, text.size(),
                                        reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                        reinterpret_cast<std::uint8_t*>(out.data()));
  EXPECT_TRUE(ok);
  out.resize(size);
  return out;
}

// A bundle over streams the fixture owns (EmbeddedAsset only points at them).
struct FixtureBundle {
  std::vector<std::pair<std::string, std::string>> files;  // key, stream
  std::vector<husk::EmbeddedAsset> entries;
  husk::AssetBundle bundle;

  explicit FixtureBundle(std::vector<std::pair<std::string, std::string>> keyed_streams)
      : files(std::move(keyed_streams)) {
    for (const auto& [key, stream] : files) entries.push_back({key, stream});
    bundle = husk::AssetBundle(entries);
  }
};

const std::string kPage = "<!doctype html><p>fallback page</p>";

TEST(AssetBundle, StreamsThatDoNotDecodeCountAsMissing) {
  const std::string good = compress("<p>about page</p>");
  struct Case {
    const char* what;
    std::string stream;
  };
  const Case broken[] = {
      {"garbage", "this is not brotli at all"},
      {"empty", ""},
      {"cut short", good.substr(0, good.size() - 3)},
      {"stray bytes after the end", good + "xyz"},
      {"a gzip stream", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10)},
  };
  for (const auto& c : broken) {
    // The broken "/about" is skipped for the next key, "/about.html".
    FixtureBundle fixture(
        {{"/about", c.stream}, {"/about.html", good}, {"/index.html", compress(kPage)}});
    EXPECT_FALSE(fixture.bundle.get("/about")) << c.what;
    const auto response = fixture.bundle.serve_local("husk://localhost/about", "null");
    EXPECT_EQ(response.status, 200) << c.what;
    EXPECT_EQ(response.body, "<p>about page</p>") << c.what;
  }
}

TEST(AssetBundle, DecodesEveryRequestAnew) {
  const std::string text(100000, 'q');  // much larger than one decoding chunk
  FixtureBundle fixture({{"/big.txt", compress(text)}});
  EXPECT_EQ(fixture.bundle.get("/big.txt"), text);
  EXPECT_EQ(fixture.bundle.get("/big.txt"), text);
  EXPECT_FALSE(fixture.bundle.get("/missing"));
}

TEST(AssetBundle, AnswersStatus500WhenNoKeyYieldsBytes) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* url;
    const char* body;
  };
  const Case cases[] = {
      {"empty bundle, a path", {}, "husk://localhost/x/y.js?q=1", "asset not found: x/y.js"},
      {"empty bundle, the bare address", {}, "husk://localhost/", "asset not found: index.html"},
      {"the starter page does not decode",
       {{"/index.html", "broken"}},
       "husk://localhost/about",
       "asset not found: about"},
      {"invalid UTF-8 in the path is replaced",
       {{"/main.js", compress("x")}},
       "husk://localhost/%FFa",
       "asset not found: \xEF\xBF\xBD"
       "a"},
  };
  for (const auto& c : cases) {
    FixtureBundle fixture(c.files);
    const auto response = fixture.bundle.serve_local(c.url, "https://www.quillon.net");
    EXPECT_EQ(response.status, 500) << c.what;
    EXPECT_EQ(response.body, c.body) << c.what;
    EXPECT_EQ(response.headers,
              (Headers{{"Content-Type", "text/plain"},
                       {"Access-Control-Allow-Origin", "https://www.quillon.net"}}))
        << c.what;
  }
}

TEST(AssetBundle, TypeComesFromTheRequestedPathNotTheServedKey) {
  FixtureBundle fixture({{"/index.html", compress("just some words")},
                         {"/comment.svg", compress("<!-- drawn by hand --><svg/>")},
                         {"/page.txt", compress("<P>marked up</P>")}});
  const std::pair<const char*, const char*> cases[] = {
      // Served from "/index.html", typed by what was asked for.
      {"husk://localhost/data.json", "application/json"},
      {"husk://localhost/old/site.css", "text/css"},
      {"husk://localhost/gone", "text/html"},
      {"husk://localhost/", "text/html"},
      // An SVG is never sniffed, even when it opens like HTML.
      {"husk://localhost/comment.svg", "image/svg+xml"},
      // Anything else is, and the sniffed HTML wins over the suffix.
      {"husk://localhost/page.txt", "text/html"},
  };
  for (const auto& [url, type] : cases)
    EXPECT_EQ(fixture.bundle.serve_local(url, "null").header("Content-Type"), type) << url;
}

TEST(AssetBundle, WebviewOriginIsSchemeHostAndNamedPort) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://www.quillon.net/", "https://www.quillon.net"},
      {"HTTPS://WWW.Quillon.NET/a/b?c#d", "https://www.quillon.net"},
      {"http://127.0.0.1:47831/", "http://127.0.0.1:47831"},
      // A named port stays, even the scheme's default one.
      {"https://www.quillon.net:443/", "https://www.quillon.net:443"},
      {"http://[::1]:8080/x", "http://[::1]:8080"},
      {"husk://localhost/index.html", "husk://localhost"},
      {"data:text/html,<p>hi</p>", "null"},
      {"mailto:someone@example.com", "null"},
      {"file:///etc/hosts", "null"},
      {"about:blank", "null"},
      {"not a url", "null"},
      {"", "null"},
  };
  for (const auto& [url, origin] : cases) EXPECT_EQ(husk::webview_origin(url), origin) << url;
}

TEST(AssetBundle, GeneratedStreamsDeclareA22BitWindow) {
  ASSERT_FALSE(zelt::local_assets.empty());
  for (const auto& asset : zelt::local_assets) {
    ASSERT_FALSE(asset.brotli.empty()) << asset.key;
    // The stream header's first bits, read from the low bit up: 1, then
    // WBITS - 17 in three bits (RFC 7932, 9.1).
    const auto first = static_cast<unsigned char>(asset.brotli[0]);
    EXPECT_EQ(first & 1u, 1u) << asset.key;
    EXPECT_EQ(17u + ((first >> 1) & 7u), 22u) << asset.key;
  }
}

}  // namespace
