#pragma once
// What the shell's error page says: the program's texts put into the page's
// markup, with the host of the address that failed where a text names it.
// The host comes from the page that failed, which anyone may have written.
#include <cstddef>
#include <string>
#include <string_view>

#include "husk/core/shell_texts.hpp"

namespace husk {

// A DNS name is at most 253 characters; a host shown is never longer.
inline constexpr std::size_t kLongestShownHost = 253;

// The host of `uri` as the page names it: lower-cased, as the address has
// it; `unnamed` where the address has none. A longer host keeps its end,
// where the site it belongs to is named, behind an ellipsis.
std::string shown_host(std::string_view uri, std::string_view unnamed);

// `text` with & < > " written as character references, for the content of
// an element (the page puts its texts nowhere else).
std::string escape_html(std::string_view text);

// The error page `page` (with the marks @TITLE@, @MESSAGE@ and @BUTTON@)
// showing `texts`, with "{host}" in them standing for `host`. Every text is
// escaped, and nothing put in is read for marks again.
std::string fill_error_page(std::string_view page, const ErrorPageTexts& texts,
                            std::string_view host);

}  // namespace husk
