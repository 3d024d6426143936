#pragma once
// The maps of a run: a CF NetCDF file with every map variable, one GeoTIFF
// per quantity with its multi-year mean, and a PNG page with the map of
// mean annual recharge beside the region's mean water balance.
#include <atomic>
#include <string>
#include <vector>

#include "maps/collector.hpp"

namespace lysim::maps {

// What the maps say about the run besides the values.
struct MapInfo {
  std::string crs;        // as given (e.g. "EPSG:32610"); empty: no coordinate system
  std::string station;    // title line of the climate files, or what the stations are
  int station_count = 1;  // the stations that give the cells their weather
  // What the weather was changed by (a climate-change scenario: the table
  // and its values); empty: the weather as read.
  std::string climate_change;
  std::string climate_change_title;  // its table's file name, for the map page
  int average_skip_years = 0;        // the averages start with reported year skip + 1
  int series_year = 0;               // reported year of the monthly series totals
  std::string source;                // program and version, for the files' history
  // Polled between grid slices: once it is not 0 (a signal asked the run to
  // stop), the writing ends, the files under way are removed and write_maps
  // throws InputError. Null: never.
  const std::atomic<int>* stop = nullptr;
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

// The paths of the files the maps of a run write into `dir`.
MapFiles map_file_paths(const std::string& dir);

// What keeps the maps from being written into `dir`, found before the run
// (a file where the folder should be, a folder that cannot be made or
// written, a folder where a map file should be), or empty.
std::string map_folder_problem(const std::string& dir);

// Writes the files into `dir` (made if missing). Each is written under a
// temporary name beside it, and all are renamed into place once all are
// complete and on the disk: a file that cannot be written (a full disk)
// throws InputError naming it and leaves no part of a file, and the maps of
// an earlier run in `dir` as they were.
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
