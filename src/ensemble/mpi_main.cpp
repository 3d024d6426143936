// lysim-ensemble-mpi: lysim-ensemble's members over MPI processes, started
// by `mpirun -n N lysim-ensemble-mpi [options] RUN_DIR` (or a scheduler's
// launcher). Same options, files and exit statuses as lysim-ensemble;
// process 0 reads the inputs, writes the files and the summary.
#include <mpi.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "ensemble/ensemble_cli.hpp"
#include "ensemble/mpi_members.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  if (provided < MPI_THREAD_FUNNELED) {
    std::cerr << "lysim-ensemble: this MPI library cannot run a process with threads\n";
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
  int rank = 0, processes = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &processes);
  int status = 0;
  if (rank == 0) {
    lysim::ensemble::MpiMembers root(MPI_COMM_WORLD);
    status = lysim::ensemble::ensemble_main(
        argc, argv, std::cout, std::cerr,
        [&root](const lysim::ensemble::MemberRun& run, const lysim::ensemble::NextCell& next,
                const lysim::ensemble::CellDone& done) { root.run(run, next, done); },
        processes);
    std::cout.flush();
    root.end(status);
  } else {
    // A launcher passes SIGINT and SIGTERM to every process: process 0
    // ends the members and tells the others, who must outlive the signal.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    status = lysim::ensemble::serve_members(MPI_COMM_WORLD);
  }
  MPI_Finalize();
  return status;
}
