#pragma once
// The design builder: the soil and design file of a region from a raster of
// land classes, a table of profiles and one of surface values per class, the
// site values of the climate station and optional rasters that override a
// surface value cell by cell.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lysim::builder {

struct DesignRequest {
  std::string classes;   // raster of integer class codes (any format GDAL reads)
  std::string profiles;  // profiles table (CSV)
  std::string surface;   // surface table (CSV)
  std::string site;      // site file (key = value)
  std::string output;    // the soil and design file written
  // Surface column -> raster on the grid of `classes`.
  std::vector<std::pair<std::string, std::string>> overrides;
  // Latitude of every cell; needed when the class raster has no coordinate
  // reference system, and then used for every cell.
  std::optional<double> latitude;
  // The assignment of the cells to climate stations written with the
  // design file (empty: none): each cell's nearest station of the table
  // `stations` (station, x, y in the class raster's coordinates), or the
  // station number the raster `station_zones` holds at the cell's centre.
  std::string assignment;
  std::string stations;
  std::string station_zones;
};

struct DesignSummary {
  long long cells_written = 0;
  long long nodata_cells = 0;
  std::map<int, long long> cells_per_class;
  std::vector<std::string> warnings;  // unusual but allowed values
  // With an assignment: what gave the stations, and the cells of each.
  std::string station_source;
  std::map<std::string, long long> cells_per_station;
};

// Surface columns a raster may override.
const std::vector<std::string_view>& override_columns();

// Reads and checks everything, then writes the file (to a temporary file in
// the same folder, renamed into place once every record is written and has
// passed the run's own checks), and the assignment when asked for in the
// same way. Throws InputError listing the problems; the output files are
// then left as they were.
DesignSummary build_design_file(const DesignRequest& request);

// The summary for the console: cells written, cells per class, cells
// skipped as no-data, and the cells of each station of an assignment.
std::string summary_text(const DesignSummary& s, const DesignRequest& q);

}  // namespace lysim::builder
