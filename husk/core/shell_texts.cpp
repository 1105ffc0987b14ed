/*
 * Puts values into the shell's texts, scanning from the left and copying each character that
 * starts no mark, so an unknown "{name}" stays as written.
 */
#include "husk/core/shell_texts.hpp"

namespace husk {

std::string fill_marks(std::string_view text, std::initializer_list<Mark> marks) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const Mark* found = nullptr;
    for (const Mark& m : marks) {
      // An empty mark would match without moving `at`, and the loop would never end.
      if (!m.mark.empty() && text.substr(at, m.mark.size()) == m.mark) {
        found = &m;
        break;
      }
    }
    if (found) {
      out += found->value;
      at += found->mark.size();
    } else {
      out += text[at++];
    }
  }
  return out;
}

std::string fill_prompt_question(std::string_view question, std::string_view site,
                                 std::string_view device) {
  return fill_marks(question, {{"{site}", site}, {"{device}", device}});
}

}  // namespace husk
