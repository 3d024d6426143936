#pragma once
// The maps of a finished run, as lysim wrote them (lysim_maps.nc): the
// lattice of the cells, the coordinate system, the reported years, the
// per-cell layers and the values of every quantity by year and, when the
// run had --maps-monthly, by month.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "maps/map_grid.hpp"

namespace lysim::stats {

// The quantities of the maps, as their variables are named.
inline constexpr const char* kQuantityNames[] = {"precipitation",      "runoff",
                                                 "evapotranspiration", "lateral_drainage",
                                                 "recharge",           "storage_change"};
inline constexpr int kQuantityCount = 6;
inline constexpr int kMonthlyQuantityCount = 5;  // no change of storage by month
inline constexpr int kPrecipitation = 0, kRecharge = 4;

// The index of a quantity name, or -1.
int quantity_index(const std::string& name);

class RunMaps {
 public:
  // Opens the maps of `run_dir`: the run folder (its maps/ folder) or the
  // maps folder itself. Throws InputError naming what is missing.
  explicit RunMaps(const std::string& run_dir);
  ~RunMaps();
  RunMaps(const RunMaps&) = delete;
  RunMaps& operator=(const RunMaps&) = delete;

  const std::string& path() const { return path_; }        // of the NetCDF file
  const maps::MapGrid& grid() const { return grid_; }      // index: the run's cells, in order
  const std::string& crs_wkt() const { return crs_wkt_; }  // empty: none
  // The coordinate system as a page names it ("EPSG:32610", or its name);
  // empty: none.
  std::string crs_label() const;
  const std::vector<int>& years() const { return years_; }  // climate years reported
  // The index of a climate year in years(), or -1.
  int year_position(long long year) const;
  bool has_monthly() const { return has_monthly_; }
  int cells() const { return static_cast<int>(grid_.index.size()); }

  // A per-cell layer (cell_number, record, land_class, ...), per cell of
  // the run; nullopt when the file has none of that name.
  std::optional<std::vector<std::int32_t>> layer(const std::string& name) const;
  // Record and cell number of every cell (from the layers, or the cell's
  // place when the file predates them).
  const std::vector<std::int32_t>& records() const { return records_; }
  const std::vector<std::int32_t>& cell_numbers() const { return cell_numbers_; }

  // The values of quantity q (0..5) of every cell for the year with index
  // `year` (0-based into years()), mm.
  std::vector<float> annual(int q, int year) const;
  // The multi-year mean of quantity q (0..5) of every cell, over the run's
  // averaged years (as the annual totals file's average lines), mm/yr.
  std::vector<float> mean(int q) const;
  // The values of quantity q (0..4) of every cell for month `month` (1..12)
  // of year index `year`, mm (has_monthly()).
  std::vector<float> monthly(int q, int year, int month) const;

 private:
  // The cells' values of slice `index` of a variable (y, x) or (slices, y, x).
  std::vector<float> cells_of(const std::string& var, std::size_t index) const;

  std::string path_;
  int nc_ = -1;
  maps::MapGrid grid_;
  std::string crs_wkt_;
  std::vector<int> years_;
  bool has_monthly_ = false;
  std::vector<std::int32_t> records_, cell_numbers_;
};

}  // namespace lysim::stats
