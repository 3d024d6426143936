// lysim-stats: statistics of a finished run from its maps.
#include <iostream>

#include "stats/stats_cli.hpp"

int main(int argc, char** argv) {
  return lysim::stats::stats_main(argc, argv, std::cout, std::cerr);
}
