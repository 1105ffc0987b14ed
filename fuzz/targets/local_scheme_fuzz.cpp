// Any URL text through the local scheme: the program's own bundle and an
// empty one serving it, the origin a web view first opened at it would
// allow, and the content type of any path and bytes.
//
// Besides not crashing:
// - with the program's bundle every request is answered 200 with one of its
//   five files unchanged, and exactly the two headers, the origin first;
// - with an empty bundle every request is answered 500 "asset not found: "
//   with the path as valid UTF-8;
// - an origin is "null" or "scheme://host[:port]", never with a path, query
//   or fragment in it;
// - a content type is one the sniff or the suffix table can give, and a
//   ".svg" path is always "image/svg+xml".
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "check.hpp"
#include "husk/core/assets.hpp"
#include "husk/core/content_type.hpp"
#include "lib/bundle.hpp"

namespace {

constexpr std::string_view kOrigin = "https://www.quillon.net";

const husk::AssetBundle& program_bundle() {
  static const auto bundle = zelt::local_bundle();
  return *bundle;
}

const std::set<std::string>& program_files() {
  static const std::set<std::string> files = [] {
    std::set<std::string> decoded;
    for (const auto& key : program_bundle().keys()) decoded.insert(*program_bundle().get(key));
    return decoded;
  }();
  return files;
}

bool known_type(std::string_view type) {
  static const std::set<std::string_view> kTypes = {"text/css",
                                                    "text/csv",
                                                    "text/html",
                                                    "image/vnd.microsoft.icon",
                                                    "text/javascript",
                                                    "application/json",
                                                    "application/ld+json",
                                                    "video/mp4",
                                                    "application/octet-stream",
                                                    "application/rtf",
                                                    "image/svg+xml",
                                                    "text/plain",
                                                    "application/pdf",
                                                    "image/x-icon",
                                                    "image/bmp",
                                                    "image/gif",
                                                    "image/webp",
                                                    "image/png",
                                                    "image/jpeg",
                                                    "text/xml"};
  return kTypes.count(type) != 0;
}

void check_program_bundle(std::string_view url) {
  const husk::LocalResponse response = program_bundle().serve_local(url, kOrigin);
  fuzz::require(response.status == 200, "the program's bundle answers every request", url);
  fuzz::require(program_files().count(response.body) == 1, "the body is one of the files unchanged",
                url);
  fuzz::require(response.headers.size() == 2, "exactly two headers", url);
  fuzz::require(response.headers[0].first == "Access-Control-Allow-Origin" &&
                    response.headers[0].second == kOrigin,
                "the origin header comes first", url);
  fuzz::require(
      response.headers[1].first == "Content-Type" && known_type(response.headers[1].second),
      "a known content type", response.headers[1].second);
}

void check_empty_bundle(std::string_view url) {
  static const husk::AssetBundle empty;
  const husk::LocalResponse response = empty.serve_local(url, "null");
  fuzz::require(response.status == 500, "an empty bundle finds nothing", url);
  fuzz::require(response.body.starts_with("asset not found: "), "the missing text", response.body);
  fuzz::require(fuzz::valid_utf8(response.body), "the missing path is valid UTF-8", response.body);
  fuzz::require(response.header("Content-Type") == "text/plain",
                "the missing answer is plain text");
}

void check_origin(std::string_view url) {
  const std::string origin = husk::webview_origin(url);
  if (origin == "null") return;
  const auto authority = origin.find("://");
  fuzz::require(authority != std::string::npos && authority > 0, "an origin has a scheme", origin);
  fuzz::require(origin.find_first_of("/?#", authority + 3) == std::string::npos,
                "an origin has no path, query or fragment", origin);
  fuzz::require(authority + 3 < origin.size(), "an origin has a host", origin);
}

void check_content_type(std::string_view input) {
  const auto cut = input.find('\n');
  const std::string_view path = input.substr(0, cut);
  const std::string_view bytes = cut == std::string_view::npos ? "" : input.substr(cut + 1);
  const std::string_view type = husk::content_type_for(path, bytes);
  fuzz::require(known_type(type), "a known content type", type);
  if (path.ends_with(".svg")) fuzz::require(type == "image/svg+xml", "SVG is never sniffed", path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every file of the program's bundle must decode, or nothing here holds.
  if (program_files().size() != program_bundle().keys().size()) fuzz::broken("bundle decodes");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_program_bundle(input);
  check_empty_bundle(input);
  check_origin(input);
  check_content_type(input);
  return 0;
}
