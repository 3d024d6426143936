// lysim: daily soil-water balance of every cell of a grid. Runs in the
// folder given as the only argument, or in the current folder.
#include <iostream>

#include "driver/program.hpp"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: lysim [DIR]\n";
    return 2;
  }
  return lysim::run_program(argc == 2 ? argv[1] : ".", std::cin, std::cout, std::cerr);
}
