#pragma once
// Content types of local-scheme responses: a sniff by leading bytes, then
// the file name's suffix.
#include <optional>
#include <string_view>

namespace husk {

// The type the leading bytes give away, when they give one away. Follows the
// web's MIME-sniffing rules for unknown types (HTML tags, XML, PDF, images,
// byte-order marks); "text/plain" for a byte-order mark alone.
std::optional<std::string_view> sniff_content_type(std::string_view bytes);

// The type served for `bytes` requested as `path`: ".svg" is never sniffed
// (an SVG file starting with a comment would look like HTML), a sniffed type
// other than "text/plain" wins, else the suffix table decides, "text/html"
// by default.
std::string_view content_type_for(std::string_view path, std::string_view bytes);

}  // namespace husk
