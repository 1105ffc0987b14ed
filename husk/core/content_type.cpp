/*
 * Chooses a content type from a file's bytes first and its path second. content_type_for asks
 * sniff_content_type, which tests a byte-order mark, then binary signatures, then markup, and
 * falls back to the suffix table when the bytes give no answer or only "text/plain". Everything
 * works on views, and the returned types are string literals, so they stay valid after the
 * arguments are gone.
 */
#include "husk/core/content_type.hpp"

#include <array>
#include <utility>

namespace husk {
namespace {

bool is_whitespace(char c) {
  return c == '\t' || c == '\n' || c == '\x0C' || c == '\r' || c == ' ';
}

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// `bytes` starts with `tag` (letters in either case) followed by a space or ">".
bool starts_with_tag(std::string_view bytes, std::string_view tag) {
  // At least one byte must follow the tag, so text that ends right after "<HTML" does not match.
  if (bytes.size() <= tag.size()) return false;
  for (std::size_t i = 0; i < tag.size(); ++i)
    if (upper_ascii(bytes[i]) != tag[i]) return false;
  // The check on the next byte keeps short tags from matching longer names: "<a href" matches
  // "<A", but "<abbr>" does not.
  const char after = bytes[tag.size()];
  return after == ' ' || after == '>';
}

bool looks_like_html(std::string_view text) {
  // Tags are written in capitals because only the input is converted to upper case before
  // comparing.
  static constexpr std::array<std::string_view, 17> kTags = {"<!DOCTYPE HTML",
                                                             "<HTML",
                                                             "<HEAD",
                                                             "<SCRIPT",
                                                             "<IFRAME",
                                                             "<H1",
                                                             "<DIV",
                                                             "<FONT",
                                                             "<TABLE",
                                                             "<A",
                                                             "<STYLE",
                                                             "<TITLE",
                                                             "<B",
                                                             "<BODY",
                                                             "<BR",
                                                             "<P",
                                                             "<!--"};
  for (auto tag : kTags)
    if (starts_with_tag(text, tag)) return true;
  return false;
}

// Binary signatures; '?' in `mask` marks a byte that may be anything.
struct Signature {
  std::string_view bytes;
  // Must be as long as `bytes`, since matches() indexes both with the same counter.
  std::string_view mask;
  std::string_view type;
};

bool matches(std::string_view data, const Signature& s) {
  if (data.size() < s.bytes.size()) return false;
  for (std::size_t i = 0; i < s.bytes.size(); ++i)
    if (s.mask[i] != '?' && data[i] != s.bytes[i]) return false;
  return true;
}

using namespace std::string_view_literals;

// The sv suffix keeps the zero bytes inside a signature, where a plain C string would end at the
// first one. In the RIFF entry the four zeros only fill the places that the mask leaves open, so
// bytes 4 to 7 of the data may hold anything.
constexpr std::array<Signature, 11> kSignatures = {{
    {"%PDF-"sv, "xxxxx"sv, "application/pdf"sv},
    {"\x00\x00\x01\x00"sv, "xxxx"sv, "image/x-icon"sv},
    {"\x00\x00\x02\x00"sv, "xxxx"sv, "image/x-icon"sv},
    {"BM"sv, "xx"sv, "image/bmp"sv},
    {"GIF87a"sv, "xxxxxx"sv, "image/gif"sv},
    {"GIF89a"sv, "xxxxxx"sv, "image/gif"sv},
    {"RIFF\0\0\0\0WEBPVP"sv, "xxxx????xxxxxx"sv, "image/webp"sv},
    {"\x89PNG\r\n\x1A\n"sv, "xxxxxxxx"sv, "image/png"sv},
    {"\xFF\xD8\xFF"sv, "xxx"sv, "image/jpeg"sv},
    {"\xFE\xFF"sv, "xx"sv, "text/plain"sv},
    {"\xFF\xFE"sv, "xx"sv, "text/plain"sv},
}};

// Suffixes are compared exactly and without the dot, so "JS" is not found under "js".
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kSuffixes = {{
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"bin", "application/octet-stream"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
}};

std::string_view type_by_suffix(std::string_view path) {
  const auto dot = path.rfind('.');
  // A path without a dot is compared whole: "about" matches no suffix and becomes "text/html".
  const std::string_view suffix = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const auto& [known, type] : kSuffixes)
    if (suffix == known) return type;
  return "text/html";
}

}  // namespace

std::optional<std::string_view> sniff_content_type(std::string_view bytes) {
  // The byte-order marks and binary signatures look at the very first bytes.
  if (bytes.starts_with("\xEF\xBB\xBF")) return "text/plain";
  for (const auto& signature : kSignatures)
    if (matches(bytes, signature)) return signature.type;
  // Markup may follow leading whitespace.
  std::size_t start = 0;
  while (start < bytes.size() && is_whitespace(bytes[start])) ++start;
  const std::string_view text = bytes.substr(start);
  if (looks_like_html(text)) return "text/html";
  if (text.starts_with("<?xml")) return "text/xml";
  return std::nullopt;
}

std::string_view content_type_for(std::string_view path, std::string_view bytes) {
  // SVG files skip sniffing because a leading "<?xml" would label them "text/xml" instead of
  // "image/svg+xml".
  if (!path.ends_with(".svg")) {
    auto sniffed = sniff_content_type(bytes);
    // "text/plain" says too little to overrule the suffix: a script "app.js" that starts with a
    // byte-order mark still gets "text/javascript".
    if (sniffed && *sniffed != "text/plain") return *sniffed;
  }
  return type_by_suffix(path);
}

}  // namespace husk
