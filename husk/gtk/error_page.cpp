/*
 * Fills the marks of the embedded page with the escaped texts for a crash or, for any other kind,
 * the offline case, then loads the result under the failed address.
 */
#include "husk/gtk/error_page.hpp"

#include <string_view>

#include "husk/embedded.hpp"

namespace husk::gtk {
namespace {

void replace_all(std::string& text, std::string_view mark, std::string_view value) {
  // The search resumes after the inserted value, so a value that contains its own mark is not
  // expanded again and the loop ends.
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
}

// One pass over the input, so the ampersand of an entity just written is not escaped again: "a<b"
// becomes "a&lt;b".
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

std::string page_for(const ErrorPageTexts& texts) {
  std::string page(pages::error);
  replace_all(page, "@TITLE@", escape_html(texts.title));
  replace_all(page, "@MESSAGE@", escape_html(texts.message));
  replace_all(page, "@BUTTON@", escape_html(texts.button));
  return page;
}

}  // namespace

void load_error_page(WebKitWebView* view, ErrorPage kind, const std::string& uri,
                     const ShellTexts& texts) {
  const std::string page = page_for(kind == ErrorPage::Crashed ? texts.crashed : texts.offline);
  // The failed address is also the page's base: without one the document's
  // own address is about:blank, and its button would lead there.
  webkit_web_view_load_alternate_html(view, page.c_str(), uri.c_str(), uri.c_str());
}

}  // namespace husk::gtk
