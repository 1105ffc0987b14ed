/*
 * Two decisions on engine reports: whether a response may take the page's place, and which host a
 * permission prompt names.
 */
#include "husk/core/page_policy.hpp"

#include <algorithm>
#include <cctype>

#include "husk/core/url.hpp"

namespace husk {
namespace {

std::string_view trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  // The sizes must be compared first, because std::equal reads as many characters from `b` as `a`
  // has. The casts matter too: std::tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool response_may_be_shown(bool engine_can_display, std::string_view content_disposition) {
  if (!engine_can_display) return false;
  // The disposition type is the token before any parameter.
  const std::string_view type = trim(content_disposition.substr(0, content_disposition.find(';')));
  // " Attachment; filename=a.pdf" yields "Attachment" and is refused; an empty header yields an
  // empty type and is shown.
  return !equals_ignoring_case(type, "attachment");
}

std::optional<std::string> permission_asker(std::string_view shown_uri,
                                            std::string_view current_uri) {
  const auto shown = parse_url(shown_uri);
  const auto current = parse_url(current_uri);
  if (!shown || !current || shown->origin() != current->origin()) return std::nullopt;
  // An empty string is still an asker, unlike nullopt, which refuses.
  return shown->host.value_or("");
}

}  // namespace husk
