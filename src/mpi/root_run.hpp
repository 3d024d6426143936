#pragma once
// Process 0's part of an MPI run: it starts the others, hands out cells in
// batches, simulates cells on workers of its own too, and writes every
// finished cell in cell order.
#include <mpi.h>

#include <iosfwd>

#include "run/run_files.hpp"
#include "run/run_grid.hpp"

namespace lysim::mpi {

// The grid run on every process of `comm` (see MpiRoot::run_grid); with
// `simulate` off, process 0 only hands out, gathers and writes. Returns the
// cells complete in the files.
int root_run(MPI_Comm comm, bool simulate, const RunParameters& p, RunFiles& files,
             std::ostream& console, const RunOptions& options);

}  // namespace lysim::mpi
