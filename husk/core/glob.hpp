#pragma once
#include <string>

namespace husk {

// Whole-text, case-sensitive glob match with the C library's fnmatch rules
// and no flags: "*" also matches "/", "?" one character, brackets a class.
bool glob_match(const std::string& pattern, const std::string& text);

}  // namespace husk
