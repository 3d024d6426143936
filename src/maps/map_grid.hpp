#pragma once
// The grid of the maps: cell centres on a regular lattice of 250 m cells,
// taken from the coordinates of the cells of the run. The origin comes from
// their extent; rows run north to south and columns west to east. Places of
// the lattice that no cell of the run covers are no-data.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "state/grid.hpp"

namespace lysim {
class NumberRanges;  // the records chosen for a run (input/record_selection.hpp)
}  // namespace lysim

namespace lysim::maps {

// Where a cell of the run lies, as its record gives it.
struct CellPlace {
  int cell_number = 0;  // as in the record
  int line = 0;         // line of the design file the record starts on
  double x = 0, y = 0;  // centre, metres
};

struct MapGrid {
  double west = 0, north = 0;  // outer corner of the north-west cell, metres
  int columns = 0, rows = 0;
  // Raster index (row * columns + column) of each cell of the run, in the
  // order of the run.
  std::vector<std::int64_t> index;
  std::int64_t size() const { return static_cast<std::int64_t>(columns) * rows; }
  // Centre of column c and row r (0-based).
  double x_of(int c) const { return west + (c + 0.5) * kCellSize; }
  double y_of(int r) const { return north - (r + 0.5) * kCellSize; }
};

// The largest lattice the maps may have: every file holds grid slices of
// rows x columns places of 4 bytes (a year's quantity, a mean, a month), so
// the lattice, not the number of cells, decides the memory and the time
// the maps take: 10^8 places are 400 MB a slice and minutes of writing.
// Cells far apart (a coordinate typed wrong) would otherwise make a lattice
// of billions of places.
inline constexpr std::int64_t kDefaultMaxMapPlaces = 100'000'000;

// The bound of the lattice and what its message tells.
struct LatticeLimit {
  std::int64_t max_places = kDefaultMaxMapPlaces;
  int years = 0;                            // reported years: a slice each per quantity
  bool series = false;                      // the monthly series totals are written (144 slices)
  bool monthly = false;                     // every month of every year (--maps-monthly)
  const char* option = "--maps-max-cells";  // the option that raises the bound
};

// Grid slices the maps of `years` reported years write (the NetCDF file's
// and the GeoTIFFs'); `monthly`: also 5 quantities of every month.
std::int64_t map_slices(int years, bool series, bool monthly = false);

// The grid of `cells`; throws InputError naming every cell off the lattice
// (a centre whose offset from the others is not a whole number of cells),
// every two cells on one place, and a lattice of more places than
// `limit.max_places` (with its size, the memory and bytes it takes, and the
// cells farthest apart), with `file` in the message.
MapGrid make_map_grid(std::span<const CellPlace> cells, const std::string& file,
                      const LatticeLimit& limit = {});

// The places of the first `cell_count` records of the soil and design file
// (of the records `chosen`, when given; checked before) and their grid.
MapGrid read_map_grid(const std::string& design_path, int cell_count,
                      const LatticeLimit& limit = {}, const NumberRanges* chosen = nullptr);

}  // namespace lysim::maps
