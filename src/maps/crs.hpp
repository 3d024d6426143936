#pragma once
// Coordinate systems given on the command line, with GDAL: their WKT and
// the attributes of a CF grid-mapping variable. Internal to src/maps.
#include <string>
#include <utility>
#include <vector>

#include "maps/map_grid.hpp"

namespace lysim::maps {

struct CfGridMapping {
  std::string wkt1, wkt2;         // WKT 1 (GDAL's spatial_ref) and WKT 2 (CF crs_wkt)
  std::string grid_mapping_name;  // empty when CF has no name for the projection
  std::vector<std::pair<std::string, double>> parameters;
};

// Throws InputError when `crs` cannot be used (see crs_problem).
CfGridMapping cf_grid_mapping(const std::string& crs);

// Latitude and longitude (degrees) of every cell centre of `g`, row by row
// from the north, in the geographic coordinate system of the projection.
void geographic_centres(const CfGridMapping& m, const MapGrid& g, std::vector<double>& lat,
                        std::vector<double>& lon);

}  // namespace lysim::maps
