/*
 * Ends the process through _exit, which flushes no stdio buffers itself, hence the fflush before
 * it.
 */
#include "husk/core/stop.hpp"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace husk {

void stop_process(std::string_view text, const std::function<void()>& before_exit) {
  std::cerr << text << std::endl;
  if (before_exit) before_exit();
  std::fflush(nullptr);
  _exit(101);
}

}  // namespace husk
