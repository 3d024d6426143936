#pragma once
// A parameter ensemble of a run: the run folder's inputs read and checked
// once, the members drawn from the table of uncertain values, every member
// run over the cells, and the statistics written (see docs/ensembles.md).
#include <cstdint>
#include <iosfwd>
#include <string>

#include "ensemble/members.hpp"
#include "input/station_weather.hpp"
#include "run/report_selection.hpp"

namespace lysim::ensemble {

struct EnsembleRequest {
  std::string run_dir;     // a run folder: OUTPARAM.DAT and the files it names
  std::string parameters;  // the table of uncertain values
  std::string sampler;     // lhs or morris
  int members = 0;
  std::uint64_t seed = 0;
  std::string output;  // folder
  std::string limit;   // QUANTITY:YEARS:MM; empty: none
  std::string crs;     // of the cells' coordinates; empty: none
  std::string cells;   // N or records as lysim --cells takes them; empty: all
  int threads = 1;
  // The cells whose members' values go to cell_members.csv (default none).
  ReportSelection report = ReportSelection::parse("none");
  // Each cell's weather from its station, as lysim --climate takes it;
  // empty `climate`: the climate files of OUTPARAM.DAT.
  std::string climate, climate_cells;
  std::size_t climate_memory_mb = kDefaultClimateMemoryMb;
  // A climate-change table changing every member's weather as it is read,
  // as lysim --climate-change takes it; empty: none.
  std::string climate_change;
  bool space_check = true;  // stop before the first member when the files will not fit
  int levels = 4;           // of a Morris design
  bool progress = false;    // a progress line on `err` (a terminal)
  int processes = 1;        // of lysim-ensemble-mpi, for the summary
};

// Runs the ensemble, its members with `executor` (the threads of this
// process, or the processes of lysim-ensemble-mpi); the summary goes to
// `out`, warnings to `err`. Throws InputError for a bad input (the file,
// line and field named).
void run_ensemble(const EnsembleRequest& request, std::ostream& out, std::ostream& err,
                  const MemberExecutor& executor = run_members);

}  // namespace lysim::ensemble
