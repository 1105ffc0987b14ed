#include "husk/core/glob.hpp"

#include <fnmatch.h>

namespace husk {

bool glob_match(const std::string& pattern, const std::string& text) {
  // fnmatch works on C strings: an embedded NUL would silently cut either side.
  if (pattern.find('\0') != std::string::npos || text.find('\0') != std::string::npos) return false;
  return fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
}

}  // namespace husk
