#pragma once
// Semantic versions (semver.org 2.0.0): major.minor.patch[-pre][+build].
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "husk/core/result.hpp"

namespace husk {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;    // pre-release identifiers
  std::vector<std::string> build;  // build-metadata identifiers

  std::string to_string() const;
  bool operator==(const Version&) const = default;
};

// The version, or the reason the text is not a semantic version.
Result<Version> parse_version(std::string_view text);

}  // namespace husk
