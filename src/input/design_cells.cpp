// The cell numbers and coordinates of the soil and design file, read with
// the columns of the design record's table of fields.
#include "input/design_cells.hpp"

#include <array>
#include <span>
#include <unordered_map>

#include "base/errors.hpp"
#include "input/design_fields.hpp"
#include "layout/layout.hpp"

namespace lysim {
namespace {

// Scans the soil and design file once for the place of each record. A record's first line is read
// by two layouts, one for the cell number and coordinates, one for the layer count that tells how
// many further lines to step over. Unreadable records are gathered and thrown together, and the
// search for repeated numbers runs only when there are none.
constexpr std::size_t kListed = 20;

// Column 11 gives "10X,"; column 1 gives nothing, as there is no column to skip.
std::string skip(int column) { return column > 1 ? std::to_string(column - 1) + "X," : ""; }

}  // namespace

std::vector<DesignCell> read_design_cells(const std::string& path, bool coordinates) {
  using design::kCellFields;
  // The cell number, x and y (the first three fields), and the layer count.
  static const layout::Layout place{"(" + skip(kCellFields[0].column) + "I10,2F10.0)"};
  static const layout::Layout layer_count{"(" + skip(kCellFields[design::kLayerCountField].column) +
                                          "I10)"};
  // The layout reads x and y directly behind a ten-column number, so they must start at columns 11
  // and 21.
  static_assert(kCellFields[1].column == 11 && kCellFields[2].column == 21);
  layout::FileLines in(path, "soil and design file");
  std::vector<DesignCell> cells;
  std::vector<std::string> bad;
  std::size_t bad_count = 0;
  while (!in.at_end()) {
    const std::string_view first = in.next();
    DesignCell c;
    c.line = in.line_number();
    try {
      const std::array<layout::Target, 3> t{{c.number, c.x, c.y}};
      const std::array<std::string, 3> names{"cell number", "x coordinate", "y coordinate"};
      // Without coordinates the spans end after the number, so x and y stay 0 and bad text in them
      // is no problem.
      const std::size_t fields = coordinates ? 3 : 1;
      place.read_line(first, std::span(t.data(), fields), in.name(), c.line, "record",
                      std::span(names.data(), fields));
    } catch (const InputError& e) {
      // Counting goes on past the listed messages: 23 bad records give 20 messages and "and 3
      // more".
      if (bad.size() < kListed) bad.emplace_back(e.what());
      ++bad_count;
    }
    int layers = 0;
    try {
      const std::array<layout::Target, 1> t{{layers}};
      layer_count.read_line(first, t);
    } catch (const InputError&) {
      layers = 0;  // one line, as the run counts it; its own check names the field
    }
    // The loop also stops at the end of the file, so a last record cut short is still taken.
    for (int extra = design::record_lines(layers) - 1; extra > 0 && !in.at_end(); --extra)
      in.next();
    cells.push_back(c);
  }
  // Thrown before the search for repeats, since an unreadable record is in the list too and its
  // number may still be the default 0.
  if (bad_count > 0) {
    std::string m = "soil and design file " + path + ": " + std::to_string(bad_count) +
                    (bad_count == 1 ? " record" : " records") +
                    (coordinates ? " without a readable cell number and coordinates:"
                                 : " without a readable cell number:");
    for (const std::string& b : bad) m += "\n  " + b;
    if (bad_count > bad.size()) m += "\n  and " + std::to_string(bad_count - bad.size()) + " more";
    throw InputError(m);
  }
  // The assignment names cells by number: one record per number.
  std::unordered_map<int, std::size_t> first_of;
  first_of.reserve(cells.size());
  std::vector<std::string> twice;
  std::size_t twice_count = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto [it, fresh] = first_of.emplace(cells[i].number, i);
    if (fresh) continue;
    if (twice.size() < kListed)
      twice.push_back("cell " + std::to_string(cells[i].number) + ": lines " +
                      std::to_string(cells[it->second].line) + " and " +
                      std::to_string(cells[i].line));
    ++twice_count;
  }
  if (twice_count > 0) {
    std::string m = "soil and design file " + path + ": " + std::to_string(twice_count) +
                    (twice_count == 1 ? " cell number is" : " cell numbers are") +
                    " used by two records (the assignment of cells to stations names each "
                    "cell by its number):";
    for (const std::string& t : twice) m += "\n  " + t;
    if (twice_count > twice.size())
      m += "\n  and " + std::to_string(twice_count - twice.size()) + " more";
    throw InputError(m);
  }
  return cells;
}

}  // namespace lysim
