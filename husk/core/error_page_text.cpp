/*
 * Builds the text of the error page: a host shortened for display, and the program's texts escaped
 * and put into the page's markup.
 */
#include "husk/core/error_page_text.hpp"

#include "husk/core/url.hpp"

namespace husk {
namespace {

bool utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string shown_host(std::string_view uri, std::string_view unnamed) {
  auto url = parse_url(uri);
  if (!url || !url->host || url->host->empty()) return std::string(unnamed);
  std::string_view host = *url->host;
  if (host.size() <= kLongestShownHost) return std::string(host);
  constexpr std::string_view kEllipsis = "\u2026";
  // With the three-byte ellipsis, 250 bytes of the host remain: a 300-byte host is cut at byte 50,
  // or slightly later if that falls inside a character.
  std::size_t from = host.size() - (kLongestShownHost - kEllipsis.size());
  while (from < host.size() && utf8_continuation(host[from])) ++from;  // a whole character
  return std::string(kEllipsis) + std::string(host.substr(from));
}

std::string escape_html(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string fill_error_page(std::string_view page, const ErrorPageTexts& texts,
                            std::string_view host) {
  const auto shown = [host](const std::string& text) {
    // The host goes in before escaping, so markup characters in it are escaped along with the
    // text's own.
    return escape_html(fill_marks(text, {{"{host}", host}}));
  };
  const std::string title = shown(texts.title);
  const std::string message = shown(texts.message);
  const std::string button = shown(texts.button);
  return fill_marks(page, {{"@TITLE@", title}, {"@MESSAGE@", message}, {"@BUTTON@", button}});
}

}  // namespace husk
