// Prints which way the program draws on this machine, "lean" or
// "accelerated": the tests and the benchmarks ask here instead of guessing
// the program's choice on their own.
#include <iostream>

#include "husk/core/rendering_path.hpp"

int main() {
  std::cout << husk::rendering_path_name(husk::this_machine_rendering_path()) << '\n';
  return 0;
}
