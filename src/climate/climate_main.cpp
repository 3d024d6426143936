// lysim-climate: a weather store from daily gridded weather, or one station
// of a store as the three climate files. `lysim-climate --help` tells the
// options; the exit status is 0 when done, 1 on bad input, 2 on a bad
// command line.
#include <iostream>

#include "climate/climate_cli.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return lysim::climate::climate_main(argc, argv, std::cout, std::cerr);
}
