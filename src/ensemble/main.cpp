// lysim-ensemble: a parameter ensemble of a run, and how sure its recharge is.
#include <iostream>

#include "ensemble/ensemble_cli.hpp"

int main(int argc, char** argv) {
  return lysim::ensemble::ensemble_main(argc, argv, std::cout, std::cerr);
}
