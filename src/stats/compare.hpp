#pragma once
// Two runs of the same cells compared, a scenario against its base: per
// cell and quantity the change of the multi-year mean (scenario minus base,
// mm per year) and its relative change (per cent of the base), and the same
// for every reported year when both runs report the same years; as NetCDF,
// one GeoTIFF per quantity, a map page of the change of mean annual
// recharge beside the region's water balance before and after, and a table
// of the region's means.
#include <iosfwd>
#include <string>

#include "stats/run_maps.hpp"

namespace lysim::stats {

struct CompareRequest {
  std::string base_dir, scenario_dir;  // run folders with maps, or their maps folders
  std::string output;                  // folder
};

// Why the maps of two runs cannot be compared cell by cell (their
// coordinate systems, lattices or cells differ), or empty. The runs are
// named `base_name` and `scenario_name` in the reason.
std::string comparison_problem(const RunMaps& base, const RunMaps& scenario,
                               const std::string& base_name, const std::string& scenario_name);

// The relative change of `scenario` against `base`, per cent; no-data
// (kNoData of the maps) where the base is 0.
float relative_change(double base, double scenario);

// Writes compare.nc, <quantity>_change.tif, compare_map.png and
// compare_region.csv into the output folder, and a summary to `out`.
// Throws InputError naming the reason when the runs cannot be compared.
void write_comparison(const CompareRequest& request, std::ostream& out);

}  // namespace lysim::stats
