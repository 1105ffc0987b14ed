/*
 * Serves the compiled-in web files to the local scheme. A request URL is reduced to a path, a few
 * candidate keys are tried in turn, and the first one that is found and decodes becomes the body.
 * Files are held as views of their Brotli streams and decoded on each request, so the embedded
 * data must outlive the bundle.
 */
#include "husk/core/assets.hpp"

#include <brotli/decode.h>

#include <array>
#include <cstdint>
#include <memory>

#include "husk/core/content_type.hpp"
#include "husk/core/url.hpp"

namespace husk {
namespace {

constexpr std::string_view kLocalAddress = "husk://localhost";

// Steps from the request URL to the path the bundle is asked for: no query
// or fragment, only paths under the local address, one trailing "/" off,
// percent-decoded, and "index.html" for the bare address.
std::string requested_path(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  std::string_view path;
  // Any other address leaves the path empty and so ends up at "index.html".
  if (url.starts_with(kLocalAddress)) path = url.substr(kLocalAddress.size());
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode_lossy(path);
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

std::string as_key(std::string candidate) {
  return candidate.starts_with('/') ? candidate : "/" + candidate;
}

}  // namespace

std::optional<std::string> LocalResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (key == name) return value;
  return std::nullopt;
}

AssetBundle::AssetBundle(std::span<const EmbeddedAsset> entries) {
  // emplace keeps the first entry when a key occurs twice.
  for (const auto& entry : entries) entries_.emplace(std::string(entry.key), entry.brotli);
}

std::optional<std::string> AssetBundle::get(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return brotli_decode(it->second);
}

std::vector<std::string> AssetBundle::keys() const {
  std::vector<std::string> out;
  for (const auto& entry : entries_) out.push_back(entry.first);
  return out;
}

LocalResponse AssetBundle::serve_local(std::string_view url, std::string_view origin) const {
  const std::string path = requested_path(url);
  // "docs" tries "/docs", "/docs.html", "/docs/index.html" and last "/index.html". An unknown path
  // thus gets the start page, and the 500 below is reached only when that page is itself absent or
  // does not decode.
  const std::array<std::string, 4> candidates = {path, path + ".html", path + "/index.html",
                                                 "index.html"};
  for (const auto& candidate : candidates) {
    if (auto bytes = get(as_key(candidate))) {
      LocalResponse response;
      // The type is judged by the requested path, not the candidate that matched, and must be
      // worked out before the body is moved away.
      response.headers = {{"Access-Control-Allow-Origin", std::string(origin)},
                          {"Content-Type", std::string(content_type_for(path, *bytes))}};
      response.body = std::move(*bytes);
      return response;
    }
  }
  LocalResponse missing;
  missing.status = 500;
  missing.headers = {{"Content-Type", "text/plain"},
                     {"Access-Control-Allow-Origin", std::string(origin)}};
  missing.body = "asset not found: " + path;
  return missing;
}

std::optional<std::string> brotli_decode(std::string_view stream) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;
  std::string out;
  std::array<std::uint8_t, 4096> chunk;
  auto* next_in = reinterpret_cast<const std::uint8_t*>(stream.data());
  std::size_t available_in = stream.size();
  for (;;) {
    // The output buffer starts over on each pass while the input position carries on; a 10000-byte
    // file takes at least three passes.
    std::uint8_t* next_out = chunk.data();
    std::size_t available_out = chunk.size();
    const auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                      &available_out, &next_out, nullptr);
    // Appended before the result is looked at, as the pass that reports success may also have
    // produced bytes.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (available_in != 0) return std::nullopt;  // bytes after the end of the stream
      return out;
    }
    // Needing more input once all of it is consumed means the stream is cut short.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
  }
}

std::string webview_origin(std::string_view first_url) {
  auto url = parse_url(first_url);
  return url ? url->origin() : "null";
}

}  // namespace husk
