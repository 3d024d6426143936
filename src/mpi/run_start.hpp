#pragma once
// The run as process 0 sends it to the other processes of an MPI run: what
// they need to read the inputs and simulate cells exactly as process 0
// would.
#include <string>
#include <string_view>

#include "input/climate_source.hpp"
#include "state/run_parameters.hpp"

namespace lysim::mpi {

struct RunStart {
  RunParameters p;
  ClimateDescription climate;  // the source each process opens for itself
  std::string design_path;
  int threads = 1;
  bool watch = false;
  std::string report = "all";  // the cells that write the detailed report
  std::string records;         // the records chosen for the run; empty: the first ones

  std::string bytes() const;
  // Malformed bytes throw std::runtime_error.
  static RunStart from(std::string_view bytes);
};

}  // namespace lysim::mpi
