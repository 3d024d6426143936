// lysim-design: the soil and design file of a region from rasters and
// tables. `lysim-design --help` tells the options; the exit status is 0 when
// the file is written, 1 on bad input, 2 on a bad command line.
#include <iostream>

#include "design/cli.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return lysim::builder::design_main(argc, argv, std::cout, std::cerr);
}
