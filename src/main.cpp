// lysim: daily soil-water balance of every cell of a grid. `lysim --help`
// tells the options; the exit status is 0 when done, 1 on bad input or a
// file that cannot be read or written, 2 on a bad command line.
#include <unistd.h>

#include <iostream>

#include "cli/cli.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return lysim::lysim_main(argc, argv, std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
