#pragma once
// The members of an ensemble over MPI processes (lysim-ensemble-mpi), with
// the bytes of lysim-ensemble on one process.
//
// Process 0 runs the program as lysim-ensemble does: the command line, the
// checks of the inputs and the table, the members' numbers, the statistics
// and their files. Its executor sends the members' run to the other
// processes (the run parameters, the climate source's description, the
// design file, the varied fields and every member's numbers), which read
// the climate and the records themselves from the run folder (a file system
// every process sees) and ask for pairs of a cell and its members whenever
// their workers are about to run out. Process 0 hands the pairs out in
// order, runs pairs on workers of its own too, and gathers what the
// statistics keep of each member's cell; the cells are reduced in the
// order of the design file (MemberSchedule), so the files do not depend on
// which process ran which pair. Only the main thread of a process calls
// MPI, as in lysim-mpi.
#include <mpi.h>

#include "ensemble/members.hpp"

namespace lysim::ensemble {

// Process 0's side.
class MpiMembers {
 public:
  explicit MpiMembers(MPI_Comm comm) : comm_(comm) {}
  // The executor of run_ensemble: every pair on every process of the
  // communicator.
  void run(const MemberRun& run, const NextCell& next, const CellDone& done);
  // After the program: every other process ends serve_members with
  // `status` (also when no members ran: a bad command line or input).
  void end(int status);

 private:
  MPI_Comm comm_;
};

// Every other process: waits for process 0's members, runs the pairs it is
// handed, and returns the status process 0 ends with.
int serve_members(MPI_Comm comm);

}  // namespace lysim::ensemble
