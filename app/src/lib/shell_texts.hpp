#pragma once
#include "husk/core/shell_texts.hpp"

namespace zelt {

// The shell's prompt and error pages in the product's language, as every
// text the user meets in the window.
husk::ShellTexts shell_texts();

}  // namespace zelt
