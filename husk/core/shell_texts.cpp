/*
 * Fills in the permission question in a single pass from left to right over the template, without
 * scanning the output again.
 */
#include "husk/core/shell_texts.hpp"

namespace husk {

std::string fill_prompt_question(std::string_view question, std::string_view site,
                                 std::string_view device) {
  constexpr std::string_view kSite = "{site}";
  constexpr std::string_view kDevice = "{device}";
  std::string out;
  for (std::size_t at = 0; at < question.size();) {
    if (question.substr(at, kSite.size()) == kSite) {
      out += site;
      at += kSite.size();
    } else if (question.substr(at, kDevice.size()) == kDevice) {
      out += device;
      at += kDevice.size();
    } else {
      // Braces that form no known mark stay: "{x}" comes out unchanged.
      out += question[at++];
    }
  }
  return out;
}

}  // namespace husk
