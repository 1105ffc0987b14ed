// Shared by the build-time generators that write bytes into C++ sources.
#pragma once

#include <cstdio>
#include <string>

namespace husk::tools {

// A string literal with every byte as a three-digit octal escape, so no
// byte can end or change the literal.
inline std::string octal_literal(const std::string& bytes) {
  std::string out = "\"";
  char escape[5];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned char>(bytes[i]));
    out += escape;
    if (i % 32 == 31) out += "\"\n\"";
  }
  return out + "\"";
}

}  // namespace husk::tools
