// The grid run over MPI processes: process 0's run and the end of the
// program, and the other processes' loop between the runs.
#include "mpi/mpi_run.hpp"

#include "mpi/mail.hpp"
#include "mpi/root_run.hpp"
#include "mpi/run_start.hpp"
#include "mpi/serve_run.hpp"

namespace lysim {

MpiRoot::MpiRoot(MPI_Comm comm, bool simulate) : comm_(comm), simulate_(simulate) {}

int MpiRoot::run_grid(const RunParameters& p, RunFiles& files, std::ostream& console,
                      const RunOptions& options) {
  return mpi::root_run(comm_, simulate_, p, files, console, options);
}

void MpiRoot::end(int status) {
  int processes = 1;
  MPI_Comm_size(comm_, &processes);
  mpi::Mail mail(comm_);
  for (int r = 1; r < processes; ++r) mail.send(r, mpi::kExit, mpi::int_bytes({status}));
  mail.wait_sent();
}

int mpi_serve(MPI_Comm comm) {
  mpi::Mail mail(comm);
  for (;;) {
    // Process 0 may be in its dialogue.
    mpi::Message m = mail.wait(0, mpi::kIdleLongest);
    if (m.tag == mpi::kExit) {
      std::string_view b = m.bytes;
      return mpi::take_int(b);
    }
    if (m.tag == mpi::kStart) mpi::serve_run(mail, mpi::RunStart::from(m.bytes));
  }
}

}  // namespace lysim
