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

// A problem with a coordinate system given on the command line (it must be
// projected, in metres, as the 250 m cells are), or empty when it is usable.
// Loads the map writers (see below); throws InputError when they are missing.
std::string crs_problem(const std::string& crs);

struct MapFiles {
  std::string netcdf;
  std::vector<std::string> geotiffs;
  std::string png;
};

// The paths of the files write_maps writes into `dir`.
MapFiles map_files_in(const std::string& dir);

// Writes the files into `dir` (made if missing); a file that cannot be
// written throws InputError naming it.
//
// The writers use GDAL, netCDF and cairo, whose hundred-odd shared libraries
// would otherwise be loaded and relocated at the start of every run. They
// live in a module of their own (lysim-maps.so), loaded the first time a run
// asks for maps or checks a coordinate system: from the file that
// LYSIM_MAPS_MODULE names, or else next to the program. A missing or
// mismatched module throws InputError saying where it was looked for.
MapFiles write_maps(const std::string& dir, const MapCollector& c, const MapInfo& info);

// Loads the map writers ahead of write_maps, so that a run finds a missing
// module before its first cell; throws InputError as write_maps would.
void load_map_writers();

}  // namespace lysim::maps
