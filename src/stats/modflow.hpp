#pragma once
// Recharge of a run for a MODFLOW 6 model: the run's recharge (the water
// leaving the bottom of the profiles) per stress period, area-weighted from
// the 250 m cells onto the model's grid, as the array input of MODFLOW 6's
// recharge package (RCHA, READASARRAYS).
//
// The grid is given in the terms of the DIS package: its lower-left corner
// (xorigin, yorigin) in the coordinates of the run's cells, its rotation
// angrot (degrees, counter-clockwise about that corner), the column width
// delr and row height delc, nrow rows and ncol columns. Row 1 is the row
// along the grid's top edge (the north edge of an unrotated grid), column 1
// the column along its left (west) edge.
#include <iosfwd>
#include <string>
#include <vector>

#include "stats/periods.hpp"

namespace lysim::stats {

struct ModelGrid {
  double xorigin = 0, yorigin = 0, angrot = 0, delr = 0, delc = 0;
  int nrow = 0, ncol = 0;
};

// A corner of a model cell in the run's coordinates; row and column from 1,
// the local position (u along the rows, v up the columns) in 0..1.
struct Point {
  double x = 0, y = 0;
};
Point model_point(const ModelGrid& m, int row, int column, double u, double v);

// The area (m2) that each 250 m cell of the run covers in each model cell:
// for model cell (row, column) at k = (row - 1) * ncol + column - 1, the
// cells of the run (their index in the run) with the area they share.
struct CellShare {
  std::size_t cell;
  double area;
};
std::vector<std::vector<CellShare>> model_cell_shares(const ModelGrid& m, const maps::MapGrid& g);

// The area of the intersection of a convex polygon (corners in order) with
// the axis-aligned square [x0, x1] x [y0, y1].
double clipped_area(const std::vector<Point>& polygon, double x0, double y0, double x1, double y1);

struct ModflowRequest {
  std::string run_dir;
  ModelGrid grid;
  std::string periods = "year";
  std::string output;                   // folder
  std::string length_units = "meters";  // meters, feet, centimeters
  std::string time_units = "days";      // seconds, minutes, hours, days, years
  double outside = 0;  // the value (model units) of the parts of model cells no cell covers
  // Put before the array files' names in the package (MODFLOW opens them
  // from the folder it runs in), e.g. "rch/".
  std::string array_folder;
};

// The rate of a model cell, in model units, from the run's depths (mm over
// the period) of the cells it covers: (sum of area x depth + uncovered area
// x outside) / cell area, converted.
// Writes recharge.rcha, one recharge_NNN.txt per stress period and
// periods.csv into the output folder; notes go to `err`. Throws InputError
// for a grid that misses the region or bad units.
void write_modflow_recharge(const ModflowRequest& request, std::ostream& err);

// The factor from mm per period of `days` days to the model's units.
double rate_factor(const std::string& length_units, const std::string& time_units, int days);

}  // namespace lysim::stats
