#pragma once
// The command line of lysim-ensemble: a parameter ensemble of a run.
#include <iosfwd>

#include "ensemble/members.hpp"

namespace lysim::ensemble {

// Exit status: 0 done, 1 bad input (the message on `err`), 2 bad command line.
// The members run with `executor` (this process's threads, or the
// `processes` of lysim-ensemble-mpi).
int ensemble_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                  const MemberExecutor& executor, int processes = 1);
inline int ensemble_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  return ensemble_main(argc, argv, out, err, run_members);
}

}  // namespace lysim::ensemble
