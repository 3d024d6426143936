#pragma once
// The values of the maps, gathered cell by cell as the run writes the cells
// (RunOptions::cell_written), so the maps need no second pass over the text
// files. Per cell it keeps 4 bytes for each of: 6 quantities of every
// reported year, their 6 means and 6 deviations, the 12 x 12 monthly series
// totals (about 1.1 kB a cell for 20 years), with --maps-monthly 5
// quantities of every month of every reported year (240 bytes a year), and
// what the cell is (its number, subprofiles, liner, bottom layer and land
// class); a no-data grid slice is formed only when a file is written.
#include <cstdint>
#include <string>
#include <vector>

#include "maps/map_grid.hpp"
#include "output/cell_output.hpp"

namespace lysim::maps {

inline constexpr float kNoData = -9999.0f;
inline constexpr std::int32_t kNoDataInt = -9999;

// Per-cell layers of the maps: what each cell is.
enum CellLayer : int {
  kLayerCellNumber,   // cell number of the record
  kLayerRecord,       // place of the record in the design file (from 1)
  kLayerSubprofiles,  // number of subprofiles
  kLayerLiner,        // 1: a layer of the profile is a liner, 0: none
  kLayerBottomType,   // type of the last layer (1 to 4)
  kLayerLandClass,    // land class of lysim-design (has_land_classes())
};
inline constexpr int kCellLayers = 6;

class MapCollector {
 public:
  explicit MapCollector(MapGrid grid);

  // Cell `cell` (1-based, in the order of the run). A cell never added, or
  // without map values (none were kept), is no-data.
  void add(int cell, const CellMapValues& v);

  // The land class of every cell of the run, in the order of the run (from
  // the side file of lysim-design, see land_classes.hpp).
  void set_land_classes(std::vector<std::int32_t> classes);

  const MapGrid& grid() const { return grid_; }
  int cells() const { return cells_; }  // cells added
  int years() const { return years_; }
  int climate_year(int year) const { return climate_years_[static_cast<std::size_t>(year - 1)]; }
  bool has_series() const { return has_series_; }
  bool has_monthly() const { return has_monthly_; }
  bool has_land_classes() const { return !land_class_.empty(); }

  // Grid slices (rows x columns, row 0 in the north), no-data where no cell.
  // year 1..years(), quantity kMapPrecipitation..kMapStorageChange.
  std::vector<float> annual(int year, int quantity) const;
  std::vector<float> mean(int quantity) const;
  std::vector<float> sd(int quantity) const;
  // month 1..12, component 1..12.
  std::vector<float> series(int month, int component) const;
  // Every month of every reported year (has_monthly()): year 1..years(),
  // month 1..12, quantity kMapPrecipitation..kMapBottomOutflow.
  std::vector<float> monthly(int year, int month, int quantity) const;
  // A per-cell layer, kNoDataInt where no cell.
  std::vector<std::int32_t> layer(CellLayer which) const;

  // Mean over the cells of the run of a quantity's multi-year mean (mm).
  double region_mean(int quantity) const;

 private:
  std::vector<float> slice(std::size_t offset) const;
  std::size_t stride() const;

  MapGrid grid_;
  int cells_ = 0;  // cells added
  int years_ = -1;
  bool has_series_ = false;
  bool has_monthly_ = false;
  std::vector<int> climate_years_;
  std::vector<float> values_;  // cells x stride(), in cell order
  std::vector<char> present_;  // the cell's values were kept
  // Per cell in the order of the run: cell number, subprofiles, liner flag,
  // bottom layer type (4 numbers a cell), and the land classes.
  std::vector<std::int32_t> what_;
  std::vector<std::int32_t> land_class_;
};

}  // namespace lysim::maps
