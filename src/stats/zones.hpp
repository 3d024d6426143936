#pragma once
// Statistics of a run by zone and period: per zone, period and quantity the
// number of cells, their area and the mean, minimum, maximum and standard
// deviation of the cells' values (mm per period), as CSV.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "stats/periods.hpp"
#include "stats/run_maps.hpp"

namespace lysim::stats {

struct ZoneRequest {
  std::string run_dir;
  std::string raster;  // zones from a raster (any GDAL format), or
  std::string layer;   // from a per-cell layer of the maps (e.g. land_class)
  std::string periods = "year";
  std::string output;  // the CSV file
  std::string netcdf;  // and the same as NetCDF, if given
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

// The statistics of the cells of a zone over a period (mm per period).
struct ZoneStats {
  std::size_t n = 0;
  double mean = 0, min = 0, max = 0, sd = 0;  // sd: n - 1 in the denominator
};
struct ZoneTable {
  std::string source;            // the maps read
  std::vector<long long> codes;  // the zones
  std::vector<Period> periods;
  std::vector<int> quantities;                             // indices into kQuantityNames
  std::vector<std::vector<std::vector<ZoneStats>>> stats;  // [zone][period][quantity]
};

// Writes the CSV (and the NetCDF file); notes (zones without cells, cells
// in no zone) go to `err`.
void write_zone_statistics(const ZoneRequest& request, std::ostream& err);

// The table as NetCDF: dimensions zone and period, per quantity the
// variables <quantity>_mean, _min, _max and _sd (zone, period) in mm.
void write_zone_netcdf(const std::string& path, const ZoneTable& table);

}  // namespace lysim::stats
