#pragma once
// Scripts handed to a web view before its first document exists. They wait,
// in order, and run when that document commits. A caller that repeats the
// same script while the first load hangs (the re-injection loop does, once a
// second) must not grow the queue without bound: an identical script is held
// once, at its first place.
#include <string>
#include <vector>

namespace husk {

class HeldScripts {
 public:
  void hold(std::string script);
  // Everything held, in order; the queue is empty afterwards.
  std::vector<std::string> release();
  std::size_t size() const { return scripts_.size(); }

 private:
  std::vector<std::string> scripts_;
};

}  // namespace husk
