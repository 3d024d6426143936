// lysim-mpi: lysim's run over MPI processes, started by `mpirun -n N
// lysim-mpi [options] [DIR]` (or a scheduler's launcher). Same options,
// console, files and exit statuses as lysim; process 0 holds the console.
#include <mpi.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "cli/cli.hpp"
#include "mpi/mpi_run.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  if (provided < MPI_THREAD_FUNNELED) {
    std::cerr << "lysim: this MPI library cannot run a process with threads\n";
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  int status = 0;
  if (rank == 0) {
    lysim::MpiRoot root(MPI_COMM_WORLD);
    status =
        lysim::lysim_main(argc, argv, std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) == 1,
                          [&root](const lysim::RunParameters& p, lysim::RunFiles& files,
                                  std::ostream& console, const lysim::RunOptions& options) {
                            return root.run_grid(p, files, console, options);
                          });
    std::cout.flush();
    root.end(status);
  } else {
    // A launcher passes SIGINT and SIGTERM to every process: process 0
    // stops the run and tells the others, who must outlive the signal.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    status = lysim::mpi_serve(MPI_COMM_WORLD);
  }
  MPI_Finalize();
  return status;
}
