#pragma once
// The land class of every record of a soil and design file built by
// lysim-design, kept in a side file next to it, `<design file>.classes`, so
// that the maps of a run can show it. The file is plain fixed-column text:
//
//   lysim-design land classes of the records of DESIGN.DAT
//       record      cell           x           y     class
//            1         1   552125.00  5273125.00         1
//
// one line per record in the order of the design file: its place (from 1),
// its cell number, the centre's coordinates as written in the record, and
// the class code of the class raster.
#include <cstdint>
#include <string>
#include <vector>

#include "maps/map_grid.hpp"

namespace lysim::maps {

std::string land_classes_path(const std::string& design_path);

struct LandClassRecord {
  int record = 0;
  int cell_number = 0;
  double x = 0, y = 0;
  int land_class = 0;
};

// The two header lines, for the design file named `design_name`, and the
// line of one record.
std::string land_classes_header(const std::string& design_name);
std::string land_class_line(const LandClassRecord& r);

struct LandClasses {
  bool found = false;                 // the side file exists
  std::vector<std::int32_t> classes;  // per cell of the run, when usable
  std::string problem;                // why it is not used; empty: used
};

// The land classes of the cells of the run (the first records of the design
// file, on `grid`) from the side file of `design_path`, if there is one. A
// side file that does not fit the design file (another record count, a
// record on another place of the lattice, a line that cannot be read) is
// not used, and `problem` says why, naming the file and line.
// With `chosen` (a run of the records chosen with --cells), the grid's
// cells are those records, in file order.
LandClasses read_land_classes(const std::string& design_path, const MapGrid& grid,
                              const NumberRanges* chosen = nullptr);

}  // namespace lysim::maps
