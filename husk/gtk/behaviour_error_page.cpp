// The shell's error page, shown in place of a page that could not be loaded
// or whose engine process kept crashing. It is loaded at the failed page's
// address, so its button (a plain reload) and the back button lead there.
#include <string_view>

#include "husk/embedded.hpp"
#include "husk/gtk/behaviour.hpp"

namespace husk::detail {
namespace {

struct Texts {
  const char* title;
  const char* message;
  const char* button;
};

// In the product's language, as every text the user meets in the window.
Texts texts_for(ErrorPage kind) {
  if (kind == ErrorPage::Crashed)
    return {"页面意外终止", "页面在短时间内多次意外终止，已停止自动重新加载。", "重新加载"};
  return {"无法连接到服务器", "请检查网络连接。网络恢复后将自动重试。", "重试"};
}

void replace_all(std::string& text, std::string_view mark, std::string_view value) {
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
}

std::string page_for(ErrorPage kind) {
  const Texts texts = texts_for(kind);
  std::string page(pages::error);
  replace_all(page, "@TITLE@", texts.title);
  replace_all(page, "@MESSAGE@", texts.message);
  replace_all(page, "@BUTTON@", texts.button);
  return page;
}

void track_error_page(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  PageFaults& faults = page_faults(view);
  faults.shown = faults.loading;
  faults.loading = ErrorPage::None;
}

}  // namespace

PageFaults& page_faults(WebKitWebView* view) {
  static constexpr char kKey[] = "husk-page-faults";
  auto* faults = static_cast<PageFaults*>(g_object_get_data(G_OBJECT(view), kKey));
  if (!faults) {
    faults = new PageFaults;
    g_object_set_data_full(G_OBJECT(view), kKey, faults,
                           [](gpointer data) { delete static_cast<PageFaults*>(data); });
    g_signal_connect(view, "load-changed", G_CALLBACK(track_error_page), nullptr);
  }
  return *faults;
}

void show_error_page(WebKitWebView* view, ErrorPage kind, const std::string& uri) {
  PageFaults& faults = page_faults(view);
  faults.loading = kind;
  faults.failed_uri = uri;
  const std::string page = page_for(kind);
  // The failed address is also the page's base: without one the document's
  // own address is about:blank, and its button would lead there.
  webkit_web_view_load_alternate_html(view, page.c_str(), uri.c_str(), uri.c_str());
}

}  // namespace husk::detail
