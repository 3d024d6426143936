#pragma once
// The grid run over MPI processes (lysim-mpi), with the bytes of
// `lysim --threads 1`.
//
// Process 0 (rank 0 of the communicator) runs the program as lysim does: the
// command line, the console dialogue, the checks of the inputs, the output
// files, the progress line and the summary. Once the checks have passed, its
// grid run sends the run to the other processes, which read the climate and
// design files themselves from the run folder (a file system every process
// sees) and ask for cells in small batches whenever their workers are about
// to run out. Every process simulates cells on `--threads` workers. The
// finished cells come back to process 0, which writes them strictly in cell
// order; it hands out no cell more than a window ahead of the last cell
// written, so no process holds more than a few batches of cells at a time,
// whatever the number of cells. A cell that fails, on whichever process,
// ends the run as in the threaded run: no further cell is handed out, the
// cells before it are written, and its error is thrown at its turn; every
// process is stopped before the error leaves the grid run.
//
// Only the main thread of a process calls MPI (MPI_THREAD_FUNNELED). It
// waits for a message by looking for one now and then, not in a blocking
// call (which would keep its core busy), and is woken at once by its
// workers: often while an answer is due, seldom while only a stop can come,
// so a process that waits leaves its core to the workers.
#include <mpi.h>

#include <iosfwd>

#include "run/run_files.hpp"
#include "run/run_grid.hpp"

namespace lysim {

// Process 0's side of a run.
class MpiRoot {
 public:
  // `simulate`: process 0 runs cells on workers of its own too (off, it only
  // hands out, gathers and writes; for tests that need every cell simulated
  // elsewhere).
  explicit MpiRoot(MPI_Comm comm, bool simulate = true);

  // The grid run, given to the program flow: the cells of the run on every
  // process, the outputs written here in cell order; returns the cells
  // complete in the files. A resumed run (options.cells_before) goes on
  // from the next cell; a stop request (options.stop) hands out no further
  // cell, writes the cells finished in order and brings the journal up to
  // date: the cells under way are left to the resumed run.
  int run_grid(const RunParameters& p, RunFiles& files, std::ostream& console,
               const RunOptions& options);

  // After the program: every other process ends its mpi_serve with `status`
  // (also when no run was started: a bad command line, answer 2, bad input).
  void end(int status);

 private:
  MPI_Comm comm_;
  bool simulate_;
};

// Every other process: waits for process 0's run, simulates the cells it is
// handed and returns the status process 0 ends with (MpiRoot::end).
int mpi_serve(MPI_Comm comm);

}  // namespace lysim
