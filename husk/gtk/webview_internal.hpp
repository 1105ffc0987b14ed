#pragma once
#include <memory>
#include <string>

#include "husk/gtk/shared.hpp"

namespace husk {
void run_on_main_eval(std::shared_ptr<detail::WebviewShared> shared, std::string script);
}

namespace husk::detail {
// Main thread: evaluates in the current top-level document, or holds the
// script until the first document commits.
void evaluate_now_or_hold(WebviewShared& w, std::string script);
// Main thread: called when a document commits in the view.
void on_document_committed(WebviewShared& w, WebKitWebView* view);
}  // namespace husk::detail
