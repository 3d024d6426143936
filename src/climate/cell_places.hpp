#pragma once
// Where the cells of a soil and design file lie: the number and the
// coordinates of every record.
#include <string>
#include <vector>

namespace lysim::climate {

struct CellPlace {
  int number = 0;       // the record's cell number
  int line = 0;         // line of the file the record starts on
  double x = 0, y = 0;  // centre, in the coordinate system of the cells
};

// Every record of the file, in file order (a record takes one line per six
// layers, as the run reads it). A cell number, x or y that is not a number,
// or a cell number used by two records, throws InputError naming the lines.
std::vector<CellPlace> read_cell_places(const std::string& path);

}  // namespace lysim::climate
