// What each failed load the engine reports means for the page. The errors
// are those WebKitGTK 2.50 (Debian 12) and 2.54 (Debian 13) hand to
// load-failed, each written as the engine gives it (domain, code, message).
#include <gtest/gtest.h>
#include <webkit/webkit.h>

#include "husk/gtk/navigation.hpp"

namespace {

using husk::LoadFailure;

struct Case {
  const char* what;
  GQuark domain;
  int code;
  LoadFailure expected;
};

TEST(LoadFailure, EachEngineErrorHasItsKind) {
  const GQuark internal = g_quark_from_static_string("WebKitInternal");
  const Case cases[] = {
      // The network itself, as the engine saw each.
      {"Could not connect to 127.0.0.1: Connection refused", G_IO_ERROR,
       G_IO_ERROR_CONNECTION_REFUSED, LoadFailure::Network},
      {"Connection terminated unexpectedly (the server hung up)", G_IO_ERROR,
       G_IO_ERROR_PARTIAL_INPUT, LoadFailure::Network},
      {"Error receiving data: Connection reset by peer", G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED,
       LoadFailure::Network},
      {"Error resolving \u201cnosuch.invalid\u201d: Name or service not known", G_RESOLVER_ERROR,
       G_RESOLVER_ERROR_NOT_FOUND, LoadFailure::Network},
      {"a name server out of reach", G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE,
       LoadFailure::Network},
      {"Could not connect to 198.51.100.7: Network is unreachable", G_IO_ERROR,
       G_IO_ERROR_NETWORK_UNREACHABLE, LoadFailure::Network},
      {"No route to host", G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, LoadFailure::Network},
      {"Socket I/O timed out", G_IO_ERROR, G_IO_ERROR_TIMED_OUT, LoadFailure::Network},
      {"Request timed out (the engine's own time limit)", WEBKIT_NETWORK_ERROR, -1001,
       LoadFailure::Network},
      {"a proxy out of reach", G_IO_ERROR, G_IO_ERROR_PROXY_FAILED, LoadFailure::Network},
      {"TLS connection closed unexpectedly", G_TLS_ERROR, G_TLS_ERROR_EOF, LoadFailure::Network},
      // A connection that could not be made secure.
      {"Unacceptable TLS certificate (an unknown authority, a wrong name)", G_TLS_ERROR,
       G_TLS_ERROR_BAD_CERTIFICATE, LoadFailure::Insecure},
      {"Error performing TLS handshake: An unexpected TLS packet was received.", G_TLS_ERROR,
       G_TLS_ERROR_MISC, LoadFailure::Insecure},
      {"a handshake that failed", G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, LoadFailure::Insecure},
      // What the engine cannot show: the page stays.
      {"The URL can\u2019t be shown (smb:, foo-bar:)", WEBKIT_POLICY_ERROR,
       WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, LoadFailure::CannotShow},
      {"Not allowed to use restricted network port", WEBKIT_POLICY_ERROR,
       WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, LoadFailure::CannotShow},
      {"FTP URLs are disabled", internal, 0, LoadFailure::CannotShow},
      {"unknown protocol", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL,
       LoadFailure::CannotShow},
      {"File does not exist", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST,
       LoadFailure::CannotShow},
      // A failure of no kind the rules know keeps the offline page and its
      // button, so that a first load that fails so leaves no blank window.
      {"Too many redirects", SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS,
       LoadFailure::Network},
      {"an error of GIO's that names no cause", G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED,
       LoadFailure::Network},
      {"the engine's generic load failure", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED,
       LoadFailure::Network},
      // The shell's refusals, and what the engine answers itself.
      {"Content with specified MIME type can\u2019t be shown", WEBKIT_POLICY_ERROR,
       WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, LoadFailure::ShellPolicy},
      {"Frame load interrupted", WEBKIT_POLICY_ERROR,
       WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, LoadFailure::ShellPolicy},
      {"Load request cancelled", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED,
       LoadFailure::NotTheNetwork},
      {"Operation was cancelled (a connection cut short by a second click)", G_IO_ERROR,
       G_IO_ERROR_CANCELLED, LoadFailure::Cancelled},
      {"a download the view refused", WEBKIT_DOWNLOAD_ERROR,
       WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER, LoadFailure::NotTheNetwork},
  };
  for (const auto& c : cases) {
    g_autoptr(GError) error = g_error_new_literal(c.domain, c.code, c.what);
    EXPECT_EQ(husk::gtk::classify_load_failure(error), c.expected) << c.what;
  }
  EXPECT_EQ(husk::gtk::classify_load_failure(nullptr), LoadFailure::NotTheNetwork);
}

}  // namespace
