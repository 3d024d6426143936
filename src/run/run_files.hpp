#pragma once
// The files of a run: the fourteen outputs, the climate source and the soil
// and design file, and the checks that no output was left cut short.
#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "base/paths.hpp"
#include "input/climate_source.hpp"
#include "input/station_weather.hpp"
#include "run/content_hash.hpp"
#include "state/run_parameters.hpp"
#include "state/simulation_state.hpp"

namespace lysim {

inline constexpr int kOutputFiles = 14;  // report, annual totals, twelve series

// Every file of the run: the fourteen outputs (the report, the annual totals
// file, the twelve series files), the climate source and the soil and
// design file.
struct RunFiles {
  std::string dir;
  std::ofstream report;
  std::ofstream annual;
  std::array<std::ofstream, 12> series;
  // The hash of every byte in each output (fixed order), kept as the
  // bytes are written: the journal records it with the lengths.
  std::array<ContentHash, kOutputFiles> written;
  std::unique_ptr<ClimateSource> climate;  // where each cell's weather comes from
  std::string design_path;
};

// The inputs of a run, loaded before the console dialogue, once the file
// names of OUTPARAM.DAT are known to be names (check_file_names): the
// climate source (the three climate files of OUTPARAM.DAT, read and parsed,
// or with `stations` the stations of a table or a weather store, whose
// design_path is set here) and the soil and design file (which must exist;
// its records are streamed later). No output file is touched, so that a run
// that stops before it starts leaves the outputs of an earlier run as they
// were. A `climate_change` table (a path; empty: none) changes the
// source's weather as it is read (input/climate_change.hpp).
std::unique_ptr<RunFiles> load_run_inputs(const RunParameters& p, const std::string& dir,
                                          const StationChoice* stations = nullptr,
                                          const std::string& climate_change = {});

// How the output files are opened: created or emptied (a new run), or kept
// and written on at their end (a run taken up again).
enum class OutputMode { replace, append };

// Opens the fourteen output files in the fixed order: the report, the annual
// totals file, the twelve series files. Called once the run starts: the answer
// to go on has been given and every input check has passed.
void open_output_files(RunFiles& files, const RunParameters& p,
                       OutputMode mode = OutputMode::replace);

// Opens the fourteen output files of a stopped run to go on writing them:
// each is cut back to its length in `lengths` (fixed order), then opened to
// append. The part kept is read once: its hash must be the one in `hashes`
// (when the journal has them) and is where `files.written` goes on from. A
// file that is missing, shorter than its length or changed within it
// throws InputError naming it, before any file is cut.
void reopen_run_outputs(RunFiles& files, const RunParameters& p,
                        const std::array<std::uint64_t, kOutputFiles>& lengths,
                        const std::array<std::uint64_t, kOutputFiles>* hashes);

// Paths of the output files in the fixed order.
std::array<std::string, kOutputFiles> output_paths(const RunFiles& files, const RunParameters& p);

// load_run_inputs, then open_output_files (replace).
std::unique_ptr<RunFiles> open_run_files(const RunParameters& p, const std::string& dir);

// Flushes the output files and throws InputError naming the first file that
// could not be written completely (disk full, file system error, removed
// permission). With `close`, closes them too and checks the close.
void check_output_files(RunFiles& files, const RunParameters& p, bool close);

// The state of the output streams without flushing: throws as above when a
// write has already failed. Cheap enough to call after every cell.
void check_output_streams(const RunFiles& files, const RunParameters& p);

}  // namespace lysim
