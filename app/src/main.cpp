/*
 * Hands control to run; if that returns, the exit status is 0.
 */
#include "lib/run.hpp"

int main() {
  zelt::run();
  return 0;
}
