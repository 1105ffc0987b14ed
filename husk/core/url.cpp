/*
 * Takes addresses apart, writes them back, and decodes percent escapes into valid UTF-8. parse_url
 * trims the text, cuts off the scheme, the fragment and the query in that order, and leaves host
 * and port to parse_authority; what remains is the path. Scheme and host are stored in lower case,
 * so callers can compare them directly, while path, query and fragment keep their spelling.
 */
#include "husk/core/url.hpp"

#include <algorithm>
#include <cctype>

namespace husk {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool valid_scheme(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
}

// Splits "user@host:port" into host and port.
Status parse_authority(std::string_view auth, Url& url) {
  // The last '@' ends the user part, so "a@b@c" gives host "c". The user part is dropped, and
  // to_string cannot write it back.
  if (auto at = auth.rfind('@'); at != std::string_view::npos) auth = auth.substr(at + 1);
  std::string_view host = auth;
  std::string_view port;
  if (!auth.empty() && auth[0] == '[') {
    auto close = auth.find(']');
    if (close == std::string_view::npos) return Failure{"invalid IPv6 host"};
    host = auth.substr(0, close + 1);
    if (close + 1 < auth.size()) {
      if (auth[close + 1] != ':') return Failure{"invalid host"};
      port = auth.substr(close + 2);
    }
  } else if (auto colon = auth.rfind(':'); colon != std::string_view::npos) {
    host = auth.substr(0, colon);
    port = auth.substr(colon + 1);
    // Only a bracketed IPv6 host may hold a colon: "a:b:" would otherwise pass
    // as host "a:b", whose written form reads back as host "a" with port "b".
    if (host.find(':') != std::string_view::npos) return Failure{"invalid host character"};
  }
  for (unsigned char c : host)
    if (c <= ' ' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '|' || c == '%')
      return Failure{"invalid host character"};
  // An empty port, as in "host:", counts as none given.
  if (!port.empty()) {
    // The limit of five digits keeps stoul in range: "99999" still converts and is then refused as
    // above 65535.
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), ::isdigit))
      return Failure{"invalid port number"};
    unsigned value = static_cast<unsigned>(std::stoul(std::string(port)));
    if (value > 65535) return Failure{"invalid port number"};
    url.port = value;
  }
  // The host is set even when empty; parse_url dereferences it after a success.
  url.host = lower(host);
  return {};
}

// The byte length of the character starting at `i`, or -1 when it is not well-formed UTF-8. The
// narrowed bounds on the second byte shut out overlong forms (E0 80, F0 80), surrogates (ED A0)
// and values above U+10FFFF (F4 90).
int utf8_sequence_length(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  int len = 0;
  unsigned lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF)
    len = 2;
  else if (c == 0xE0)
    len = 3, lo = 0xA0;
  else if (c >= 0xE1 && c <= 0xEC)
    len = 3;
  else if (c == 0xED)
    len = 3, hi = 0x9F;
  else if (c >= 0xEE && c <= 0xEF)
    len = 3;
  else if (c == 0xF0)
    len = 4, lo = 0x90;
  else if (c >= 0xF1 && c <= 0xF3)
    len = 4;
  else if (c == 0xF4)
    len = 4, hi = 0x8F;
  else
    return -1;
  if (i + len > s.size()) return -1;
  if (b(i + 1) < lo || b(i + 1) > hi) return -1;
  for (int k = 2; k < len; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return -1;
  return len;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    int len = utf8_sequence_length(bytes, i);
    if (len < 0) {
      out += "\xEF\xBF\xBD";
      // Skipping a single byte lets decoding resume at the next one; a cut-off E2 82 at the end
      // gives two replacement characters.
      ++i;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string percent_decode_lossy(std::string_view text) {
  std::string raw;
  raw.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after the '%': "%41" becomes "A", while "%zz", or "%4" at the
    // end, stays as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        raw += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    raw += text[i];
  }
  // UTF-8 is checked only once all escapes are decoded, since one character may span several of
  // them, as in "%C3%A9".
  return utf8_lossy(raw);
}

Result<Url> parse_url(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  auto colon = text.find(':');
  if (colon == std::string_view::npos || !valid_scheme(text.substr(0, colon)))
    return Failure{"relative URL without a base"};
  Url url;
  url.scheme = lower(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);
  // A '?' after the '#' belongs to the fragment, so the fragment has to go first: "x:y#a?b" has no
  // query.
  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (auto q = rest.find('?'); q != std::string_view::npos) {
    url.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    auto slash = rest.find('/');
    std::string_view auth = rest.substr(0, slash);
    if (Status parsed = parse_authority(auth, url); !parsed) return Failure{parsed.error()};
    if ((url.scheme == "http" || url.scheme == "https") && url.host->empty())
      return Failure{"empty host"};
    url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  } else {
    url.path = std::string(rest);
  }
  return url;
}

std::string Url::origin() const {
  if (!host || host->empty() || scheme == "data") return "null";
  std::string out = scheme + "://" + *host;
  if (port) out += ":" + std::to_string(*port);
  return out;
}

std::optional<unsigned> Url::effective_port() const {
  if (port) return port;
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  // Two absent ports compare equal, so addresses of other schemes still agree when neither names a
  // port.
  return std::nullopt;
}

std::string Url::to_string() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//" + *host;
    if (port) out += ":" + std::to_string(*port);
  }
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

}  // namespace husk
