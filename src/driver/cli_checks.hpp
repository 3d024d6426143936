#pragma once
// Checks that keep a long unattended run from producing damaged files: the
// soil-water curve of every layer before the run, finite values in the
// cell's state every day, and the output files after writing.
#include <cmath>
#include <string>

#include "driver/run_files.hpp"
#include "state/run_parameters.hpp"
#include "state/simulation_state.hpp"

namespace lysim {

// Number of records in the soil and design file, streamed: a record takes
// one line per six layers (layer count in columns 111-120). A record whose
// layer count cannot be read counts as one line; the check of the file
// before the run reports it.
int count_design_records(const std::string& path);

// Derives the soil-water curve of every layer of the first `cell_count`
// records exactly as the profile set-up does, and throws one InputError
// listing every layer whose curve degenerates (bubbling pressure 0 or not
// finite, pore-size index not a positive finite number): such a layer would
// fill the outputs with NaN. The records must have passed
// check_design_file.
void check_soil_curves(const std::string& path, int cell_count);

// Once a day, at its end: the day's main fluxes and the water of every
// segment must be finite. Throws InputError naming the cell, the year, the
// day and the first non-finite quantity. A sum is enough to see a NaN or an
// infinity (the values are floats, far from the double range), so a normal
// day costs a few dozen additions.
[[noreturn]] void report_non_finite(const SimulationState& s);

inline void check_day_finite(const SimulationState& s) {
  const auto& d = s.day;
  const auto& b = s.sub;
  double sum = static_cast<double>(d.runoff_today) + d.infiltration_today + d.et_today +
               s.surface.snow_water;
  for (int k = 1; k <= kMaxSubprofiles; ++k)
    if (b.subprofile_seg_count[k] > 0)
      sum += b.percolation[k] + b.lateral_drainage[k] + b.liner_head[k];
  for (int i = 1; i <= s.segs.seg_count; ++i) sum += s.segs.seg_water_d[i];
  if (!std::isfinite(sum)) report_non_finite(s);
}

// Flushes the output files and throws InputError naming the first file that
// could not be written completely (disk full, file system error, removed
// permission). With `close`, closes them too and checks the close.
void check_output_files(RunFiles& files, const RunParameters& p, bool close);

// The state of the output streams without flushing: throws as above when a
// write has already failed. Cheap enough to call after every cell.
void check_output_streams(const RunFiles& files, const RunParameters& p);

}  // namespace lysim
