#pragma once
// The program as a whole: run parameters, files, console dialogue and the
// grid run, in the working folder `dir`.
#include <iosfwd>
#include <string>

#include "driver/run_parameters.hpp"
#include "run/run_files.hpp"

namespace lysim {

// How the program is run, as the command line sets it.
struct ProgramOptions {
  std::string dir = ".";
  DialogueAnswers answers;  // answers given beforehand (echoed on the console)
  bool all_cells = false;   // the cell count is the number of records of the design file
  int threads = 1;          // cells simulated at once
  bool progress = false;    // a self-updating progress line on `err` (a terminal)
  bool summary = false;     // the run's summary on `err` at the end
  bool maps = false;        // write the maps at the end of the run
  std::string maps_dir;     // where; empty: maps/ in the working folder
  std::string crs;          // coordinate system of the cells' coordinates; empty: none
};

// Reads OUTPARAM.DAT in `dir`, talks to the user on `in`/`out`, runs every
// cell and returns the exit status: 0 when done (or stopped by answer 2), 1
// on bad input or a file that cannot be read or written, with the message
// on `err`.
int run_program(const ProgramOptions& options, std::istream& in, std::ostream& out,
                std::ostream& err);
int run_program(const std::string& dir, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace lysim
