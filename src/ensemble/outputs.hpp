#pragma once
// The files of an ensemble: members.csv (a row per member: its numbers and
// its region and zone means), the per-cell statistics as NetCDF and
// GeoTIFF, map pages, and for a Morris design the elementary effects as a
// table and a bar chart.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "ensemble/members.hpp"
#include "ensemble/parameters.hpp"
#include "ensemble/samplers.hpp"
#include "ensemble/statistics.hpp"
#include "maps/map_grid.hpp"

namespace lysim::ensemble {

struct EnsembleInfo {
  std::string run_dir, parameters_file, sampler;  // sampler: "lhs" or "morris"
  std::uint64_t seed = 0;
  std::string crs;  // of the cells' coordinates; empty: none
  const ParameterTable* table = nullptr;
  const MemberPlan* plan = nullptr;
  const MorrisDesign* morris = nullptr;  // null: a Latin hypercube
  maps::MapGrid grid;
  std::vector<std::int32_t> records, cell_numbers;  // per cell of the run
  std::vector<std::int32_t> land_classes;           // per cell; empty: none
  std::vector<int> zone_codes;                      // the land classes that are zones
  std::vector<int> years;                           // the climate years reported
  // What the weather was changed by (ClimateSource::weather_change); empty:
  // as read.
  std::string climate_change;
};

// The text of a member's number of parameter `p` in members.csv: a value as
// the records hold it (32-bit), a multiplier as drawn.
std::string number_text(const Parameter& p, double number);

// The names of the files write_ensemble_files and the file of the cells'
// members may write into the output folder.
inline constexpr std::array<const char*, 11> kEnsembleFileNames{"members.csv",
                                                                "ensemble.nc",
                                                                "recharge_percentiles.tif",
                                                                "leakage_percentiles.tif",
                                                                "exceedance_probability.tif",
                                                                "exceedance_map.png",
                                                                "ensemble_map.png",
                                                                "morris.csv",
                                                                "morris.png",
                                                                "cell_members.csv",
                                                                "ensemble_summary.txt"};

// Writes every file into `dir` (made when missing), each under a temporary
// name renamed into place; the summary also goes to `out`.
void write_ensemble_files(const std::string& dir, const EnsembleInfo& info,
                          const EnsembleStatistics& stats, std::ostream& out);

}  // namespace lysim::ensemble
