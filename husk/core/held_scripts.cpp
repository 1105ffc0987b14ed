/*
 * Queues distinct scripts until release swaps the whole queue out, after which a script held
 * before can be queued again.
 */
#include "husk/core/held_scripts.hpp"

#include <algorithm>

namespace husk {

void HeldScripts::hold(std::string script) {
  if (std::find(scripts_.begin(), scripts_.end(), script) != scripts_.end()) return;
  scripts_.push_back(std::move(script));
}

std::vector<std::string> HeldScripts::release() {
  std::vector<std::string> released;
  released.swap(scripts_);
  return released;
}

}  // namespace husk
