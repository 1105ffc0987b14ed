#pragma once
#include <string>

#include "husk/gtk/shared.hpp"

namespace husk::detail {

// Creates the window of `config` with its one web view of the same label and
// starts loading its URL. Returns the error text on failure, empty on success.
std::string create_window(AppShared& app, const WindowConfig& config);

}  // namespace husk::detail
