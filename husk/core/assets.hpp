#pragma once
// The local page bundle: web files compiled into the executable as Brotli
// streams, and how the local scheme ("husk://localhost") serves them.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace husk {

// One compiled-in file: its key ("/" + path inside the source folder) and
// its Brotli stream. Both point at constant data of the program.
struct EmbeddedAsset {
  std::string_view key;
  std::string_view brotli;
};

// A local-scheme answer: status, headers in the order they are sent, body.
struct LocalResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The value of the first header called `name` (exact case), or nullopt.
  std::optional<std::string> header(std::string_view name) const;
};

class AssetBundle {
 public:
  AssetBundle() = default;
  explicit AssetBundle(std::span<const EmbeddedAsset> entries);

  // The decoded bytes of `key`; nullopt when the key is absent or its
  // stream does not decode. Decodes anew on every call: the bundle keeps
  // only the compressed bytes.
  std::optional<std::string> get(std::string_view key) const;

  bool contains(std::string_view key) const { return entries_.count(key) != 0; }
  std::vector<std::string> keys() const;

  // Answers a request of the local scheme for `url`, made by a web view
  // whose origin (see webview_origin) is `origin`.
  LocalResponse serve_local(std::string_view url, std::string_view origin) const;

  // Source hashes for a content security policy: for every page, and per
  // page key. Always empty here, since no policy is set on local pages.
  const std::vector<std::string>& global_csp_hashes() const { return global_csp_hashes_; }
  const std::map<std::string, std::vector<std::string>, std::less<>>& page_csp_hashes() const {
    return page_csp_hashes_;
  }

 private:
  std::map<std::string, std::string_view, std::less<>> entries_;
  std::vector<std::string> global_csp_hashes_;
  std::map<std::string, std::vector<std::string>, std::less<>> page_csp_hashes_;
};

// Decodes one complete Brotli stream; nullopt when it is corrupt, cut short
// or followed by stray bytes.
std::optional<std::string> brotli_decode(std::string_view stream);

// The origin sent with local-scheme answers for a web view first opened at
// `first_url`: "scheme://host[:port]", or "null" for data URLs, URLs without
// a host and text that is no URL.
std::string webview_origin(std::string_view first_url);

}  // namespace husk
