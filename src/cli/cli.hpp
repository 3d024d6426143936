#pragma once
// The command line of lysim: `lysim [options] [DIR]`.
#include <iosfwd>

#include "base/exit_status.hpp"
#include "cli/program.hpp"

namespace lysim {

// Parses the command line (argv[0] is the program) and runs the program
// with the console on `in`/`out` and messages on `err`. `err_is_terminal`
// decides whether the progress line is drawn; `grid_run` executes the cells
// (empty: run_grid). Returns the exit status.
int lysim_main(int argc, const char* const* argv, std::istream& in, std::ostream& out,
               std::ostream& err, bool err_is_terminal, const GridRun& grid_run = {});

}  // namespace lysim
