#pragma once
// The system opener: hands paths and addresses to the user's default
// application, and the plugin ("opener") through which page script reaches it.
#include <optional>
#include <string>

#include "husk/core/app.hpp"
#include "husk/core/result.hpp"

namespace husk {

// The opener state a program finds in the application's managed state once
// the opener plugin is initialised (App::state<Opener>()).
class Opener {
 public:
  virtual ~Opener() = default;
  // Starts the user's default application for `path` (an address or a file
  // path), or the program `with`, detached, and returns without waiting for
  // it. The error tells why nothing could be started.
  virtual Status open_path(const std::string& path,
                           const std::optional<std::string>& with) const = 0;
  // Shows the item in the file manager, selected where the file manager can.
  virtual Status reveal_item(const std::string& path) const = 0;
};

struct OpenerOptions {
  // Adds the link-opening page script to every document.
  bool open_links = true;
};

// The plugin "opener" with the platform's system opener. Defined by the
// platform backend.
Plugin opener_plugin(OpenerOptions options = {});

}  // namespace husk
