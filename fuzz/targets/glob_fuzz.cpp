// Glob matching over any pattern and text. Besides not crashing, the matcher
// must keep the promises the command scopes rely on: "*" takes any text, a
// prefix pattern such as "https://*" takes every text with that prefix, and a
// pattern without special characters matches only itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.hpp"
#include "husk/core/glob.hpp"

namespace {

bool has_nul(const std::string& s) { return s.find('\0') != std::string::npos; }

// Every character escaped: the pattern that matches exactly `text`.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) out += {'\\', c};
  return out;
}

bool plain(const std::string& pattern) {
  return pattern.find_first_of("*?[\\") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The program matches under the user's locale, which is UTF-8 on any
  // current desktop; invalid bytes must not change the outcome there.
  std::setlocale(LC_ALL, "C.UTF-8");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string pattern = input.ConsumeRandomLengthString(4096);
  const std::string text = input.ConsumeRemainingBytesAsString();

  const bool matched = husk::glob_match(pattern, text);
  if (has_nul(text) || has_nul(pattern)) {
    fuzz::require(!matched, "a NUL byte never matches", text);
    return 0;
  }
  fuzz::require(husk::glob_match("*", text), "\"*\" matches any text", text);
  fuzz::require(husk::glob_match("https://*", "https://" + text), "a prefix scope matches", text);
  fuzz::require(husk::glob_match(escaped(text), text), "an escaped text matches itself", text);
  if (plain(pattern))
    fuzz::require(matched == (pattern == text), "a plain pattern is equality", pattern);
  return 0;
}
