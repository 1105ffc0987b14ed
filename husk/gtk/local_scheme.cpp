#include "husk/gtk/local_scheme.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "husk/core/assets.hpp"
#include "husk/gtk/app_host.hpp"
#include "husk/gtk/gobject_ref.hpp"
#include "husk/gtk/webview_host.hpp"

namespace husk::gtk {
namespace {

constexpr const char* kScheme = "husk";

// The origin of the first URL of the shell's web view `view`; "null" for a
// view the shell did not create (it has no first URL to speak for it).
std::string origin_of(const AppHost& app, WebKitWebView* view) {
  auto webview = app.webview_of(view);
  return webview ? webview_origin(webview->first_url) : "null";
}

// The body's bytes without a copy: the GBytes owns the string that holds them.
GBytes* bytes_of(std::string text) {
  auto owned = std::make_unique<std::string>(std::move(text));
  const char* data = owned->data();
  const gsize size = owned->size();
  return g_bytes_new_with_free_func(data, size, free_payload<std::string>,
                                    give_payload(std::move(owned)));
}

void finish(WebKitURISchemeRequest* request, LocalResponse response) {
  g_autoptr(GBytes) bytes = bytes_of(std::move(response.body));
  auto stream = Ref<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  auto owned_answer = Ref<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
  WebKitURISchemeResponse* answer = owned_answer.get();
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (name == "Content-Type") webkit_uri_scheme_response_set_content_type(answer, value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& app = *static_cast<AppHost*>(data);
  static const AssetBundle kNoBundle;
  const AssetBundle& bundle = app.manifest().assets ? *app.manifest().assets : kNoBundle;
  const std::string origin = origin_of(app, webkit_uri_scheme_request_get_web_view(request));
  finish(request, bundle.serve_local(webkit_uri_scheme_request_get_uri(request), origin));
}

}  // namespace

void register_local_scheme(AppHost& app, WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kScheme, on_request, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Remote pages may fetch local files (the answers carry their own
  // Access-Control-Allow-Origin), and an https page may do so without a
  // mixed-content block.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
}

}  // namespace husk::gtk
