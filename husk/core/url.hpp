#pragma once
// A small absolute-URL parser: enough for the addresses the shell handles
// (http, https, custom schemes, data:, mailto:, tel:).
#include <optional>
#include <string>
#include <string_view>

#include "husk/core/result.hpp"

namespace husk {

struct Url {
  std::string scheme;               // lower-cased, without ':'
  std::optional<std::string> host;  // lower-cased; absent when the URL has no authority
  std::optional<unsigned> port;     // only when written in the URL
  std::string path;                 // as written ("/" for an authority URL with no path)
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  // "scheme://host[:port]"; "null" when there is no host or for data: URLs.
  std::string origin() const;
  // The port in effect: the written one, else the scheme's default (80 for
  // http and ws, 443 for https and wss, 21 for ftp), else none.
  std::optional<unsigned> effective_port() const;
  std::string to_string() const;
};

// Parses an absolute URL; the reason when the text is not one.
Result<Url> parse_url(std::string_view text);

// Percent-decodes; byte sequences that are not valid UTF-8 become U+FFFD.
std::string percent_decode_lossy(std::string_view text);

// Replaces invalid UTF-8 sequences with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace husk
