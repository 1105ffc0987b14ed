#pragma once
#include "husk/core/result.hpp"
#include "husk/gtk/shared.hpp"

namespace husk::detail {

// Creates the window of `config` with its one web view of the same label and
// starts loading its URL.
Status create_window(AppShared& app, const WindowConfig& config);

}  // namespace husk::detail
