#pragma once
// Navigation policy: the view goes wherever its page goes, but never opens a
// second window, never saves a download and never shows a response it would
// have saved. The program has one window and writes no files, so any of
// these would only surprise the user.
#include <webkit/webkit.h>

#include "husk/core/page_faults.hpp"

namespace husk::gtk {

// Every navigation allowed, no new window, and a response shown only when
// the engine can display it and would not save it. False for decisions of
// other kinds, which keep the engine's default.
bool decide_navigation(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);

// What a failed load means for the page (see page_faults.hpp). A
// certificate the engine does not trust comes here too: the view leaves
// load-failed-with-tls-errors unhandled, so the engine goes on to load-failed
// with G_TLS_ERROR_BAD_CERTIFICATE, and no exception is ever made for it.
LoadFailure classify_load_failure(const GError* error);

// Every download of the session is cancelled before it has a destination,
// so nothing is ever written. The session is shared by every view: once.
void refuse_downloads(WebKitNetworkSession* session);

}  // namespace husk::gtk
