#pragma once
// A CF NetCDF file of grids on the lattice of a run's cells, as lysim-stats
// compare and lysim-ensemble write them: dimensions y and x (cell centres,
// with their edges as bounds), a time axis of reported years when a
// variable has one, the coordinate system as a grid-mapping variable with
// the cells' latitudes and longitudes, float variables of grid slices
// (no-data -9999) and integer layers of what each cell is.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "maps/map_grid.hpp"

namespace lysim::stats {

struct GridVariable {
  std::string name, long_name, units, comment;
  std::string standard_name;  // empty: none
  bool per_year = false;      // on the time axis (one slice per year of GridFile::years)
  // The grid slice (rows x columns, row 0 in the north) of year index `i`
  // (0 for a variable without time), formed when it is written.
  std::function<std::vector<float>(std::size_t i)> slice;
};

struct GridLayer {
  std::string name, long_name, comment;
  std::vector<std::int32_t> values;  // a grid slice, -9999 where no cell
};

struct GridFile {
  maps::MapGrid grid;
  std::string crs;  // a coordinate system GDAL reads (WKT, EPSG:...); empty: none
  std::string title, source, comment;
  std::vector<int> years;  // the calendar years of the time axis
  std::vector<GridVariable> variables;
  std::vector<GridLayer> layers;
};

// Writes the file to a temporary name beside `path` and renames it into
// place when complete; InputError naming `path` on a failure (no part of
// the file is left).
void write_grid_netcdf(const std::string& path, const GridFile& file);

}  // namespace lysim::stats
