// The side file of land classes that lysim-design writes next to a soil and
// design file.
#include "maps/land_classes.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/errors.hpp"
#include "input/record_selection.hpp"
#include "layout/layout.hpp"

namespace lysim::maps {
namespace {

// The writer and the reader share this layout, so their columns cannot drift apart. It is built
// once, on the first call. The fields end in columns 10, 20, 32, 44 and 54, where the headings of
// kColumns end too.
const layout::Layout& record_layout() {
  static const layout::Layout L{"(2I10,2F12.2,I10)"};
  return L;
}
// The reader takes this text as the mark of the file, so a change here makes it refuse side files
// written before. The design file's name that follows it is not compared.
constexpr const char* kTitle = "lysim-design land classes of the records of ";
constexpr const char* kColumns = "    record      cell           x           y     class";

std::string metres(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

}  // namespace

std::string land_classes_path(const std::string& design_path) { return design_path + ".classes"; }

std::string land_classes_header(const std::string& design_name) {
  return std::string(kTitle) + design_name + "\n" + kColumns + "\n";
}

std::string land_class_line(const LandClassRecord& r) {
  std::string out;
  layout::write(out, record_layout(), r.record, r.cell_number, r.x, r.y, r.land_class);
  return out;
}

// There are three outcomes: no side file (`found` false), classes in the order of grid.index, or
// `found` with a `problem` and no classes. An InputError raised while reading ends up in
// `problem`, so a bad side file does not stop the maps.
LandClasses read_land_classes(const std::string& design_path, const MapGrid& grid,
                              const NumberRanges* chosen) {
  LandClasses c;
  const std::string path = land_classes_path(design_path);
  std::error_code ec;
  // With the error code, a path that cannot be examined counts as no side file instead of
  // throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return c;
  c.found = true;
  const std::size_t cells = grid.index.size();
  try {
    layout::FileLines in(path, "land classes of lysim-design");
    // The end is tested before each line is taken, so a file of fewer than two lines gets the same
    // message as one with a wrong title.
    if (in.at_end() || in.next().rfind(kTitle, 0) != 0 || in.at_end() ||
        in.next().rfind("    record", 0) != 0)
      throw InputError(path +
                       ":1: not a file of land classes of lysim-design (its first line "
                       "reads '" +
                       std::string(kTitle) + "...')");
    c.classes.reserve(cells);
    // Reading stops at the last cell of the grid; later lines are not looked at, since a run may
    // use only the first records.
    for (std::size_t i = 0; i < cells; ++i) {
      // The record of the design file that is the run's cell i + 1: the
      // lines of the records not chosen with --cells are passed over.
      const int wanted =
          chosen ? chosen->at(static_cast<long long>(i) + 1) : static_cast<int>(i + 1);
      LandClassRecord r;
      const std::array<layout::Target, 5> t{{r.record, r.cell_number, r.x, r.y, r.land_class}};
      // Without `chosen` this takes one line per cell. With records 3 and 7 chosen, the first cell
      // reads lines of records 1 to 3 and the second those of 4 to 7. This relies on ascending
      // numbers; a missing record makes the loop stop at a higher number, which the check below
      // refuses.
      do {
        if (in.at_end())
          throw InputError(path + ": ends before record " + std::to_string(wanted) +
                           ", the record of cell " + std::to_string(i + 1) + " of the run");
        const std::string_view line = in.next();
        record_layout().read_line(line, t, path, in.line_number());
      } while (chosen && r.record < wanted);
      // The record's place on the lattice must be the cell's.
      const double col = (r.x - grid.west) / kCellSize - 0.5;
      // Rows count south from the north edge, and the half takes the centre back to a whole
      // number: north 5273250 and y 5273125 give 0.5 - 0.5 = row 0.
      const double row = (grid.north - r.y) / kCellSize - 0.5;
      // The tolerance is a thousandth of a cell, 0.25 m. The place is then compared as row *
      // columns + column, the numbering make_map_grid gives grid.index.
      const bool on_place = std::abs(col - std::round(col)) < 1e-3 &&
                            std::abs(row - std::round(row)) < 1e-3 &&
                            std::llround(row) * grid.columns + std::llround(col) == grid.index[i];
      if (r.record != wanted || !on_place)
        throw InputError(path + ":" + std::to_string(in.line_number()) + ": record " +
                         std::to_string(r.record) + " (x " + metres(r.x) + ", y " + metres(r.y) +
                         ") is not record " + std::to_string(wanted) +
                         " of the soil and design file at its place: the file belongs to "
                         "another design file");
      c.classes.push_back(r.land_class);
    }
  } catch (const InputError& e) {
    // Classes read before the bad line are dropped, so that a partly filled list is not taken for
    // a usable one.
    c.classes.clear();
    c.problem = std::string(e.what()) +
                "; the maps are written without the land classes (write the design file and "
                "its side file again with lysim-design)";
  }
  return c;
}

}  // namespace lysim::maps
