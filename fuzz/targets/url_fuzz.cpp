// URL parsing and the text helpers beside it, over any bytes. A parsed URL
// written back must parse to the same parts (the gate and the opener compare
// addresses after such a round trip), and the lossy decoders must always
// produce valid UTF-8 and leave valid UTF-8 alone.
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "husk/core/url.hpp"

namespace {

bool same(const husk::Url& a, const husk::Url& b) {
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port && a.path == b.path &&
         a.query == b.query && a.fragment == b.fragment;
}

void check_parse(std::string_view text) {
  const auto url = husk::parse_url(text);
  if (!url) {
    fuzz::require(!url.error().empty(), "a refusal carries a reason", text);
    return;
  }
  const std::string written = url->to_string();
  const auto again = husk::parse_url(written);
  fuzz::require(again.ok(), "a written URL parses again", written);
  fuzz::require(same(*url, *again), "a written URL parses to the same parts", written);
  fuzz::require(again->to_string() == written, "writing is stable", written);
  const std::string origin = url->origin();
  fuzz::require(origin == "null" || origin.starts_with(url->scheme + "://"), "origin shape",
                origin);
}

void check_decoders(std::string_view text) {
  const std::string lossy = husk::utf8_lossy(text);
  fuzz::require(fuzz::valid_utf8(lossy), "utf8_lossy gives valid UTF-8", text);
  if (fuzz::valid_utf8(text)) fuzz::require(lossy == text, "valid UTF-8 is kept as it is", text);
  fuzz::require(fuzz::valid_utf8(husk::percent_decode_lossy(text)),
                "percent_decode_lossy gives valid UTF-8", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_parse(text);
  check_decoders(text);
  return 0;
}
