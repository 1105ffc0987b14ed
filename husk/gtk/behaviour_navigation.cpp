// Navigation policy: the view goes wherever its page goes, but never opens a
// second window, never saves a download and never shows a response it would
// have saved. The program has one window and writes no files, so any of
// these would only surprise the user.
#include "husk/core/page_policy.hpp"
#include "husk/gtk/behaviour.hpp"

namespace husk::detail {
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

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      webkit_policy_decision_use(decision);
      break;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      break;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      // A response is either shown or refused, never turned into a download;
      // a refused one fails its load quietly and the page stays (see below).
      if (response_may_be_shown_here(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      break;
    default:
      return FALSE;
  }
  return TRUE;
}

// window.open and friends: no view is created, so the page gets null.
GtkWidget* refuse_new_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// A load stopped by the policy above (content the view cannot show, a
// cancelled download) leaves the current page in place instead of the
// engine's error page.
gboolean keep_page_after_policy_failure(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error,
                                        gpointer) {
  return error && error->domain == WEBKIT_POLICY_ERROR;
}

gboolean hold_destination(WebKitDownload* download, gchar*, gpointer) {
  webkit_download_cancel(download);
  return TRUE;  // no destination is ever set, so nothing is written
}

void cancel_download(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(hold_destination), nullptr);
  webkit_download_cancel(download);
}

constexpr char kRefusalInstalled[] = "husk-download-refusal";

}  // namespace

void install_navigation_policy(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(refuse_new_view), nullptr);
  g_signal_connect(view, "load-failed", G_CALLBACK(keep_page_after_policy_failure), nullptr);
}

void install_download_refusal(WebKitNetworkSession* session) {
  // The session is shared by every view; one handler serves them all.
  if (!session || g_object_get_data(G_OBJECT(session), kRefusalInstalled)) return;
  g_object_set_data(G_OBJECT(session), kRefusalInstalled, GINT_TO_POINTER(1));
  g_signal_connect(session, "download-started", G_CALLBACK(cancel_download), nullptr);
}

}  // namespace husk::detail
