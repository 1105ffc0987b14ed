#pragma once
// Decisions about what a page may have shown or asked for, taken from what
// the engine reports; the GTK side acts on them.
#include <optional>
#include <string>
#include <string_view>

namespace husk {

// Whether a response may replace the document (or frame) that asked for it.
// One the engine would save as a file (Content-Disposition "attachment") or
// cannot display is refused: the program saves nothing, and showing such
// bytes as text would replace the page the user was on.
bool response_may_be_shown(bool engine_can_display, std::string_view content_disposition);

// Who a camera or microphone prompt names. `shown_uri` is the document the
// view last committed, `current_uri` what the engine reports now, which
// during a load is already the load's target. When the two are of different
// origins the request cannot be told apart from a page borrowing the name of
// the site it is navigating to, so it is refused without asking (nullopt).
// Otherwise: the shown document's host, empty when it has none.
std::optional<std::string> permission_asker(std::string_view shown_uri,
                                            std::string_view current_uri);

}  // namespace husk
