#pragma once
// A run of every cell of the folder `dir` with --maps, as the maps and
// lysim-stats tests make them (in the test process; link lysim_cli).
#include <sstream>
#include <string>

#include "cli/program.hpp"
#include "support/case_files.hpp"

namespace lysim::testing {

struct MapsRun {
  bool monthly = false;  // --maps-monthly
  std::string crs;       // --crs; empty: none
  int threads = 2;
  int cells = 0;  // --cells N; 0: all
};

// The exit status; the messages of the run in `err`.
inline int run_with_maps(const fs::path& dir, const MapsRun& r, std::string* err = nullptr) {
  ProgramOptions o;
  o.dir = dir.string();
  o.answers.go = 1;
  if (r.cells > 0)
    o.answers.cells = r.cells;
  else
    o.all_cells = true;
  o.threads = r.threads;
  o.maps = true;
  o.maps_monthly = r.monthly;
  o.crs = r.crs;
  std::istringstream in;
  std::ostringstream out, messages;
  const int status = run_program(o, in, out, messages);
  if (err) *err = messages.str();
  return status;
}

}  // namespace lysim::testing
