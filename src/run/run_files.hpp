#pragma once
// The files of a run: the fourteen outputs, the climate data and the soil
// and design file, and the checks that no output was left cut short.
#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "input/input.hpp"
#include "state/run_parameters.hpp"
#include "state/simulation_state.hpp"

namespace lysim {

// A file name of the run parameter file as a path: relative names are in the
// run folder `dir`.
std::string join_path(const std::string& dir, const std::string& name);

// Every file of the run: the report, the annual totals file and the twelve
// series files (in this fixed order), the three climate files and the soil
// and design file.
struct RunFiles {
  std::string dir;
  std::ofstream report;
  std::ofstream annual;
  std::array<std::ofstream, 12> series;
  ClimateData climate;
  std::string design_path;
};
inline constexpr int kOutputFiles = 14;  // report, annual totals, twelve series

// The inputs: loads the climate files and checks that the soil and design
// file exists. No output file is touched.
std::unique_ptr<RunFiles> open_run_inputs(const RunParameters& p, const std::string& dir);

// Creates (or replaces) the fourteen output files, in the fixed order.
void create_run_outputs(RunFiles& files, const RunParameters& p);

// Opens the fourteen output files of a stopped run to go on writing them:
// each is cut back to its length in `lengths` (fixed order) and written at
// its end. A file that is missing or shorter than its length throws
// InputError naming it.
void reopen_run_outputs(RunFiles& files, const RunParameters& p,
                        const std::array<std::uint64_t, kOutputFiles>& lengths);

// Paths of the output files in the fixed order.
std::array<std::string, kOutputFiles> output_paths(const RunFiles& files, const RunParameters& p);

// The outputs created, then the inputs loaded, as one step.
std::unique_ptr<RunFiles> open_run_files(const RunParameters& p, const std::string& dir);

// Flushes the output files and throws InputError naming the first file that
// could not be written completely (disk full, file system error, removed
// permission). With `close`, closes them too and checks the close.
void check_output_files(RunFiles& files, const RunParameters& p, bool close);

// The state of the output streams without flushing: throws as above when a
// write has already failed. Cheap enough to call after every cell.
void check_output_streams(const RunFiles& files, const RunParameters& p);

}  // namespace lysim
