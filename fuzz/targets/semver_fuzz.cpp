// Semantic-version parsing of any text. The grammar is strict, so a text that
// parses is already in its canonical form: writing the version back must give
// the same text, and parsing that again the same version.
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "husk/core/semver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto version = husk::parse_version(text);
  if (!version) {
    fuzz::require(!version.error().empty(), "a refusal carries a reason", text);
    return 0;
  }
  const std::string written = version->to_string();
  fuzz::require(written == text, "a parsed version writes back unchanged", written);
  const auto again = husk::parse_version(written);
  fuzz::require(again && *again == *version, "the written version parses to the same", written);
  return 0;
}
