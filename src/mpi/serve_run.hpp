#pragma once
// The part of an MPI run of every process but process 0: it opens the
// run's inputs itself, asks process 0 for cells in small batches whenever
// its workers are about to run out, and sends every finished cell back.
#include "mpi/mail.hpp"
#include "mpi/run_start.hpp"

namespace lysim::mpi {

// Serves the run `start` until process 0 stops it. A process that cannot
// take part (an input it cannot read) tells process 0, which ends the run
// with the error.
void serve_run(Mail& mail, const RunStart& start);

}  // namespace lysim::mpi
