// The local scheme: every web view answers "husk://localhost/..." from the
// manifest's page bundle. The scheme is registered once on the web context;
// which web view asks decides the origin its answers allow.
#include <libsoup/soup.h>

#include "husk/core/assets.hpp"
#include "husk/gtk/hooks.hpp"

namespace husk::detail {
namespace {

constexpr const char* kScheme = "husk";

// The origin of the first URL of the shell's web view `view`; "null" for a
// view the shell did not create (it has no first URL to speak for it).
std::string origin_of(AppShared& app, WebKitWebView* view) {
  for (const auto& [label, webview] : app.webviews) {
    WebKitWebView* candidate = ref_view(*webview);
    if (!candidate) continue;
    const bool same = candidate == view;
    g_object_unref(candidate);
    if (same) return webview_origin(webview->first_url);
  }
  return "null";
}

void finish(WebKitURISchemeRequest* request, LocalResponse response) {
  auto* body = new std::string(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (name == "Content-Type") webkit_uri_scheme_response_set_content_type(answer, value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& app = *static_cast<AppShared*>(data);
  static const AssetBundle kNoBundle;
  const AssetBundle& bundle = app.manifest.assets ? *app.manifest.assets : kNoBundle;
  const std::string origin = origin_of(app, webkit_uri_scheme_request_get_web_view(request));
  finish(request, bundle.serve_local(webkit_uri_scheme_request_get_uri(request), origin));
}

}  // namespace

void register_local_scheme(AppShared& app, WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kScheme, on_request, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Remote pages may fetch local files (the answers carry their own
  // Access-Control-Allow-Origin), and an https page may do so without a
  // mixed-content block.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
}

}  // namespace husk::detail
