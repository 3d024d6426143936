#pragma once
// The maps of a run: a CF NetCDF file with every map variable, one GeoTIFF
// per quantity with its multi-year mean, and a PNG page with the map of
// mean annual recharge beside the region's mean water balance.
#include <string>
#include <vector>

#include "maps/collector.hpp"

namespace lysim::maps {

// What the maps say about the run besides the values.
struct MapInfo {
  std::string crs;             // as given (e.g. "EPSG:32610"); empty: no coordinate system
  std::string station;         // title line of the climate files
  int average_skip_years = 0;  // the averages start with reported year skip + 1
  int series_year = 0;         // reported year of the monthly series totals
  std::string source;          // program and version, for the files' history
};

// Names of the map quantities (kMapPrecipitation..kMapStorageChange), as
// the files use them.
const char* quantity_name(int quantity);

// A problem with a coordinate system given on the command line (it must be
// projected, in metres, as the 250 m cells are), or empty when it is usable.
std::string crs_problem(const std::string& crs);

struct MapFiles {
  std::string netcdf;
  std::vector<std::string> geotiffs;
  std::string png;
};

// Writes the files into `dir` (made if missing); a file that cannot be
// written throws InputError naming it.
MapFiles write_maps(const std::string& dir, const MapCollector& c, const MapInfo& info);

// Parts of the map page, to find a place of the grid on it.
struct PageLayout {
  int width = 0, height = 0;         // pixels
  double map_left = 0, map_top = 0;  // pixel position of the grid's north-west corner
  double cell_pixels = 0;            // pixels per 250 m cell
};
PageLayout page_layout(const MapGrid& g);

// The grey of no-data cells on the page (0..255 each).
inline constexpr unsigned char kNoDataGrey = 190;

// ---- the files one at a time (write_maps writes them all) ----
void write_netcdf(const std::string& path, const MapCollector& c, const MapInfo& info);
void write_geotiff(const std::string& path, const MapGrid& g, const std::vector<float>& values,
                   const std::string& crs, const std::string& description);
void write_map_page(const std::string& path, const MapCollector& c, const MapInfo& info);

}  // namespace lysim::maps
