#pragma once
// The command line of lysim-ensemble: a parameter ensemble of a run.
#include <iosfwd>

namespace lysim::ensemble {

// Exit status: 0 done, 1 bad input (the message on `err`), 2 bad command line.
int ensemble_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace lysim::ensemble
