#include "husk/gtk/error_page.hpp"

#include "husk/core/error_page_text.hpp"
#include "husk/embedded.hpp"

namespace husk::gtk {
namespace {

const ErrorPageTexts& texts_of(ErrorPage kind, const ShellTexts& texts) {
  switch (kind) {
    case ErrorPage::Crashed:
      return texts.crashed;
    case ErrorPage::Insecure:
      return texts.insecure;
    case ErrorPage::None:
    case ErrorPage::Offline:
      break;
  }
  return texts.offline;
}

}  // namespace

void load_error_page(WebKitWebView* view, ErrorPage kind, const std::string& uri,
                     const ShellTexts& texts) {
  const std::string page =
      fill_error_page(pages::error, texts_of(kind, texts), shown_host(uri, texts.unnamed_site));
  // The failed address is also the page's base: without one the document's
  // own address is about:blank, and its button would lead there.
  webkit_web_view_load_alternate_html(view, page.c_str(), uri.c_str(), uri.c_str());
}

}  // namespace husk::gtk
