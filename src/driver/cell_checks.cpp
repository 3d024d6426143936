// The daily check of a cell's state: a value that is not a finite number
// stops the run before any of the cell's lines reach a file.
#include "driver/cell_checks.hpp"

#include <sstream>
#include <string>

#include "base/errors.hpp"

namespace lysim {

// Reached when the sum in check_day_finite is not finite: it tests the same quantities one by one,
// in the same order, to find which of them to name, and it throws on every path. If each value is
// finite by itself and only their sum was not, no name is found and the message falls back to "a
// day's value" with 0.
void report_non_finite(const SimulationState& s) {
  const auto& d = s.day;
  const auto& b = s.sub;
  std::string what;
  double value = 0;
  // Once a name is stored, later calls do nothing, so the first bad value is the one reported.
  auto test = [&](double v, const std::string& name) {
    if (what.empty() && !std::isfinite(v)) {
      what = name;
      value = v;
    }
  };
  test(d.runoff_today, "runoff");
  test(d.infiltration_today, "infiltration");
  test(d.et_today, "evapotranspiration");
  test(s.surface.snow_water, "snow water");
  for (int k = 1; k <= kMaxSubprofiles; ++k) {
    // Subprofiles the cell does not have are left out, as they are from the sum.
    if (b.subprofile_seg_count[k] <= 0) continue;
    const std::string sub = " of subprofile " + std::to_string(k);
    test(b.percolation[k], "percolation" + sub);
    test(b.lateral_drainage[k], "lateral drainage" + sub);
    test(b.liner_head[k], "liner head" + sub);
  }
  for (int i = 1; i <= s.segs.seg_count; ++i)
    test(s.segs.seg_water_d[i], "water of segment " + std::to_string(i));
  std::ostringstream v;
  v << value;
  const bool warm_up = s.site.moisture_option < 2;
  throw InputError("cell " + std::to_string(s.site.cell_number) + " (record " +
                   std::to_string(s.calendar.record_number()) + "), " +
                   (warm_up ? "warm-up year " : "year ") + std::to_string(s.climate.climate_year) +
                   ", day " + std::to_string(s.calendar.day_of_year) + ": " +
                   (what.empty() ? std::string("a day's value") : what) +
                   ": expected a finite number, found " + v.str() +
                   "; the run stops before this cell's lines are written");
}

}  // namespace lysim
