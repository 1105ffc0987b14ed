#pragma once
// The system opener of the GTK backend.
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "husk/core/opener.hpp"

namespace husk::gtk {

// Starts argv[0] (looked up in PATH) with the rest as its arguments,
// detached; returns without waiting for it. Main thread.
Status spawn_detached(const std::vector<std::string>& argv);

class SystemOpener : public Opener {
 public:
  Status open_path(const std::string& path, const std::optional<std::string>& with) const override;
  Status reveal_item(const std::string& path) const override;
};

}  // namespace husk::gtk
