#pragma once
// The check that keeps a long unattended run from writing damaged files:
// finite values in the cell's state every day.
#include <cmath>

#include "state/simulation_state.hpp"

namespace lysim {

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

}  // namespace lysim
