#pragma once
// Which grid cell covers each cell of the design file: the cells'
// coordinates reprojected (GDAL's OSR, with PROJ) into the grid's
// coordinate system and looked up on its axes.
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/problems.hpp"
#include "climate/grid_input.hpp"
#include "input/design_cells.hpp"

namespace lysim::climate {

// The coordinate system (WKT) of a variable with a grid mapping, as GDAL's
// netCDF driver reads it (crs_wkt, or the CF grid mapping parameters);
// empty when it reads none.
std::string file_crs(const std::string& path, const std::string& variable);
// WGS 84 (EPSG:4326), the system of latitudes and longitudes without a grid
// mapping.
std::string wgs84_crs();

// Empty when `crs` is a coordinate system GDAL knows, else why not.
std::string crs_problem(const std::string& crs);

// The grid cell (y * columns + x) of every cell, or -1 for a cell outside
// the grid, which is added to `p` with its place in both systems.
std::vector<long long> locate_cells(std::span<const DesignCell> cells, const std::string& cells_crs,
                                    const GridInput& grid, Problems& p);

// Longitude and latitude (WGS 84, degrees) of the centres of grid cells.
std::vector<std::pair<double, double>> grid_cell_centres(const GridInput& grid,
                                                         std::span<const long long> cells);

}  // namespace lysim::climate
