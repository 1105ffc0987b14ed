// When the engine's web content process dies (a crash, the memory limit, a
// kill from outside), the view would stay blank. The shell reloads the page
// it was showing, which brings the page scripts and, within the re-injection
// loop's next pass, the integration script back. A page that takes its
// process down again soon after would reload for ever: the second crash
// within a short time shows an error page with a reload button instead.
#include "husk/gtk/behaviour.hpp"

namespace husk::detail {
namespace {

// Long enough to catch a page that crashes while it loads again, short
// enough that an unrelated crash later still gets its reload.
constexpr gint64 kCrashLoopWindowUs = 30 * G_USEC_PER_SEC;

std::string shown_uri(WebKitWebView* view, const PageFaults& faults) {
  if (faults.shown != ErrorPage::None) return faults.failed_uri;
  const char* uri = webkit_web_view_get_uri(view);
  return uri ? uri : "";
}

void on_process_gone(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  // The shell never ends a process on purpose; one that was ended through
  // the API is the caller's business.
  if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) recover_from_engine_crash(view);
}

}  // namespace

void recover_from_engine_crash(WebKitWebView* view) {
  PageFaults& faults = page_faults(view);
  const gint64 now = g_get_monotonic_time();
  const bool again_soon =
      faults.last_crash_us != 0 && now - faults.last_crash_us < kCrashLoopWindowUs;
  faults.last_crash_us = now;
  const std::string uri = shown_uri(view, faults);
  if (again_soon) {
    show_error_page(view, ErrorPage::Crashed, uri);
  } else if (faults.shown != ErrorPage::None) {
    show_error_page(view, faults.shown, uri);
  } else {
    webkit_web_view_reload(view);
  }
}

void install_crash_recovery(WebKitWebView* view) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_gone), nullptr);
}

}  // namespace husk::detail
