#pragma once
// The shell's error page, shown in place of a page that could not be loaded
// or whose engine process kept crashing, in the words the program gave.
#include <webkit/webkit.h>

#include <string>

#include "husk/core/page_faults.hpp"
#include "husk/core/shell_texts.hpp"

namespace husk::gtk {

// Loads the error page of `kind` at the failed page's address `uri`, so
// that its button (a plain reload) and the back button lead there.
void load_error_page(WebKitWebView* view, ErrorPage kind, const std::string& uri,
                     const ShellTexts& texts);

}  // namespace husk::gtk
