#pragma once
// Where the cells of a soil and design file are: the number, the line and
// the coordinates of every record, for what names cells by their number
// (the assignment of cells to climate stations) or finds them by place.
#include <string>
#include <vector>

namespace lysim {

struct DesignCell {
  int number = 0;       // the record's cell number
  int line = 0;         // line of the file the record starts on
  double x = 0, y = 0;  // centre, in the coordinate system of the cells
};

// Every record of the file, in file order (a record takes one line per six
// layers, as the run reads it); with `coordinates` false only the cell
// numbers are read (x and y are 0). A cell number, x or y that is not a
// number, or a cell number used by two records, throws InputError naming
// the lines.
std::vector<DesignCell> read_design_cells(const std::string& path, bool coordinates = true);

}  // namespace lysim
