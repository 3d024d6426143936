#pragma once
// The program as a whole: run parameters, files, console dialogue and the
// grid run, in the working folder `dir`.
#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "driver/dialogue.hpp"
#include "input/record_selection.hpp"
#include "input/station_weather.hpp"
#include "maps/map_grid.hpp"
#include "run/report_selection.hpp"
#include "run/run_files.hpp"
#include "run/run_grid.hpp"

namespace lysim {

// How the cells of the run are executed once the dialogue and the checks are
// done: run_grid (one process, its threads), or another executor with the
// same contract (lysim-mpi: processes, see run/mpi_run.hpp).
// Returns the number of cells complete in the files (fewer than the run's
// when a stop was requested).
using GridRun = std::function<int(const RunParameters& p, RunFiles& files, std::ostream& console,
                                  const RunOptions& options)>;

// How the program is run, as the command line sets it.
struct ProgramOptions {
  std::string dir = ".";
  DialogueAnswers answers;  // answers given beforehand (echoed on the console)
  bool all_cells = false;   // the cell count is the number of records of the design file
  // The records of the design file that the run takes, in file order (their
  // places in the run number the cells); none: the first records.
  std::optional<NumberRanges> records;
  int threads = 1;          // cells simulated at once
  bool progress = false;    // a self-updating progress line on `err` (a terminal)
  bool summary = false;     // the run's summary on `err` at the end
  bool resume = false;      // go on with the run stopped in `dir` (its journal)
  ReportSelection report;   // the cells that write the detailed report
  bool space_check = true;  // stop before the first cell when the outputs will not fit
  // Longest time between two updates of the journal while cells are written.
  std::chrono::duration<double> journal_interval{2.0};
  GridRun grid_run;           // empty: run_grid
  bool maps = false;          // write the maps at the end of the run
  std::string maps_dir;       // where; empty: maps/ in the working folder
  bool maps_monthly = false;  // the maps also hold every month of every reported year
  std::string crs;            // coordinate system of the cells' coordinates; empty: none
  // The largest lattice of the maps, in places (see maps::kDefaultMaxMapPlaces).
  std::int64_t maps_max_cells = maps::kDefaultMaxMapPlaces;
  // Each cell's weather from its station: a station table or a weather
  // store (`climate`) and the assignment of the cells (`climate_cells`),
  // the stations held within `climate_memory_mb`. Empty `climate`: the
  // three climate files of OUTPARAM.DAT for every cell.
  std::string climate, climate_cells;
  std::size_t climate_memory_mb = kDefaultClimateMemoryMb;
  // A climate-change table applied to the weather as it is read; empty:
  // the weather as the files hold it.
  std::string climate_change;
};

// Reads OUTPARAM.DAT in `dir`, talks to the user on `in`/`out`, runs every
// cell and returns the exit status: 0 when done (or stopped by answer 2), 1
// on bad input or a file that cannot be read or written, with the message
// on `err`, 128 + the signal when SIGINT or SIGTERM stopped the run (the
// files then hold the cells complete, and the journal says how to go on).
int run_program(const ProgramOptions& options, std::istream& in, std::ostream& out,
                std::ostream& err);
int run_program(const std::string& dir, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace lysim
