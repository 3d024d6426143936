#pragma once
// Statistics of a run by zone and period: per zone, period and quantity the
// number of cells, their area and the mean, minimum, maximum and standard
// deviation of the cells' values (mm per period), as CSV.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "stats/run_maps.hpp"

namespace lysim::stats {

struct ZoneRequest {
  std::string run_dir;
  std::string raster;  // zones from a raster (any GDAL format), or
  std::string layer;   // from a per-cell layer of the maps (e.g. land_class)
  std::string periods = "year";
  std::string output;  // the CSV file
};

// The zone of every cell of the run (nullopt: in no zone), and every zone
// code the source holds, with or without cells.
struct CellZones {
  std::vector<std::optional<long long>> zone;
  std::vector<long long> codes;  // sorted
  std::string source;            // for messages
};

// The zones of a raster resampled onto the cells' lattice by nearest value
// (the raster's value at each cell centre), reprojected from the raster's
// coordinate system into the maps'. Throws InputError for a raster that
// cannot be read, that has no coordinate system (or has one where the maps
// have none) or whose values are not whole numbers.
CellZones raster_zones(const RunMaps& run, const std::string& raster);
// The zones of a per-cell layer of the maps.
CellZones layer_zones(const RunMaps& run, const std::string& layer);

// Writes the CSV; notes (zones without cells, cells in no zone) go to `err`.
void write_zone_statistics(const ZoneRequest& request, std::ostream& err);

}  // namespace lysim::stats
