#include "husk/gtk/navigation.hpp"

#include "husk/core/page_policy.hpp"

namespace husk::gtk {
namespace {

// In the top-level document and in frames alike: a frame showing a file's
// bytes is as much a lost page as the whole window doing so.
bool response_may_be_shown_here(WebKitResponsePolicyDecision* decision) {
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* disposition =
      headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  return response_may_be_shown(webkit_response_policy_decision_is_mime_type_supported(decision),
                               disposition ? disposition : "");
}

gboolean hold_destination(WebKitDownload* download, gchar*, gpointer) {
  webkit_download_cancel(download);
  return TRUE;  // no destination is ever set, so nothing is written
}

void cancel_download(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(hold_destination), nullptr);
  webkit_download_cancel(download);
}

// Failures of the network itself, as the engine hands them on from GIO and
// its own timer: no route, no such host, a refused, reset or cut connection,
// an answer that never came. Only these are retried when the network returns.
bool is_network_failure(const GError* error) {
  if (error->domain == G_RESOLVER_ERROR) return true;
  // The engine's own time limit for a load, which has no name in its API.
  constexpr int kEngineTimeout = -1001;
  if (error->domain == WEBKIT_NETWORK_ERROR)
    return error->code == WEBKIT_NETWORK_ERROR_TRANSPORT || error->code == kEngineTimeout;
  if (g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_EOF)) return true;  // cut mid-handshake
  if (error->domain != G_IO_ERROR) return false;
  switch (error->code) {
    case G_IO_ERROR_CONNECTION_REFUSED:
    case G_IO_ERROR_CONNECTION_CLOSED:  // also G_IO_ERROR_BROKEN_PIPE: a reset
    case G_IO_ERROR_NOT_CONNECTED:
    case G_IO_ERROR_PARTIAL_INPUT:  // the server hung up before answering
    case G_IO_ERROR_HOST_NOT_FOUND:
    case G_IO_ERROR_HOST_UNREACHABLE:
    case G_IO_ERROR_NETWORK_UNREACHABLE:
    case G_IO_ERROR_TIMED_OUT:
    case G_IO_ERROR_PROXY_FAILED:
      return true;
    default:
      return false;
  }
}

// Addresses the engine does not load at all: FTP, which it no longer
// speaks (an error of its internal domain), a protocol it has no handler
// for, a local file that is not there. The page stays, as for a scheme the
// policy above refuses.
bool engine_cannot_load(const GError* error) {
  static const GQuark internal = g_quark_from_static_string("WebKitInternal");
  return error->domain == internal ||
         g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) ||
         g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST);
}

}  // namespace

bool decide_navigation(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      webkit_policy_decision_use(decision);
      return true;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return true;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      // A response is either shown or refused, never turned into a download;
      // a refused one fails its load quietly and the page stays.
      if (response_may_be_shown_here(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      return true;
  }
  return false;
}

LoadFailure classify_load_failure(const GError* error) {
  // A load the policy above stopped (content the view does not show, a
  // cancelled download) leaves the current page in place.
  if (!error) return LoadFailure::NotTheNetwork;
  if (error->domain == WEBKIT_POLICY_ERROR) {
    // The engine's own refusals: a scheme it has no handler for (smb:,
    // foo-bar:), a port it never connects to.
    if (error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI ||
        error->code == WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT)
      return LoadFailure::CannotShow;
    return LoadFailure::ShellPolicy;
  }
  // A navigation the user or the page replaced, a download that never starts.
  if (error->domain == WEBKIT_DOWNLOAD_ERROR ||
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
    return LoadFailure::NotTheNetwork;
  // The same cancel as GIO names it, which the engine does not take for one:
  // left to it, it would show a page of nothing but "Operation was cancelled".
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return LoadFailure::Cancelled;
  if (is_network_failure(error)) return LoadFailure::Network;
  // An unknown certificate authority, a name the certificate does not
  // hold, a handshake an interception proxy broke: never the network's fault.
  if (error->domain == G_TLS_ERROR) return LoadFailure::Insecure;
  if (engine_cannot_load(error)) return LoadFailure::CannotShow;
  // A failure of no kind above (a loop of redirects, an error the engine
  // has no name for) keeps the offline page and its button: a first load
  // that failed so would otherwise leave the window blank.
  return LoadFailure::Network;
}

void refuse_downloads(WebKitNetworkSession* session) {
  g_signal_connect(session, "download-started", G_CALLBACK(cancel_download), nullptr);
}

}  // namespace husk::gtk
