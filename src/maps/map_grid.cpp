// The lattice of the maps from the cells' coordinates, with the checks that
// every cell sits on it and no two share a place.
#include "maps/map_grid.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "base/errors.hpp"
#include "input/record_lines.hpp"
#include "input/record_selection.hpp"
#include "layout/layout.hpp"
#include "maps/count_text.hpp"
#include "output/cell_output.hpp"
#include "state/simulation_state.hpp"

namespace lysim::maps {
namespace {

// A centre counts as on the lattice within a centimetre.
constexpr double kTolerance = 0.01;
constexpr std::size_t kListed = 20;  // cells named in one message
// Columns and rows of a raster are whole numbers of 32 bits (GDAL, the page).
constexpr double kMaxSide = std::numeric_limits<int>::max();

// Offset of a coordinate within its cell, in whole centimetres (0..24999).
long long phase_cm(double v) {
  // fmod keeps the sign, so -125 becomes 125 by adding a cell. A remainder such as 249.998 rounds
  // to 25000 centimetres, which the modulo below brings back to 0.
  const double r = std::fmod(v, kCellSize);
  long long cm = std::llround((r < 0 ? r + kCellSize : r) * 100.0);
  return cm % 25000;
}

// The phase most cells share: the lattice the others are off.
long long common_phase(std::span<const CellPlace> cells, double CellPlace::*axis) {
  std::map<long long, int> count;
  for (const auto& c : cells) ++count[phase_cm(c.*axis)];
  // On a tie the smallest phase wins, as the map is in ascending order and max_element keeps the
  // first maximum. There must be at least one cell, or the end iterator would be dereferenced;
  // make_map_grid returns early for none.
  return std::max_element(count.begin(), count.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

// Measures the distance to the nearest lattice line in metres. With phase 12500, 552125.004 is
// 2208.000016 steps, 4 mm off, and passes; 552130 is 5 m off and fails. Comparing phases directly
// would go wrong where they wrap from 24999 to 0.
bool on_lattice(double v, long long phase) {
  const double steps = (v - static_cast<double>(phase) / 100.0) / kCellSize;
  return std::abs(steps - std::round(steps)) * kCellSize <= kTolerance;
}

// Fixed notation keeps a northing readable; the stream's default would turn 5273125 into
// 5.27312e+06.
std::string where(const CellPlace& c) {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(1);
  o << "cell " << c.cell_number << " (line " << c.line << ", x " << c.x << ", y " << c.y << ")";
  return o.str();
}

// With 23 items, 20 are listed and the last line reads "and 3 more".
void list(std::ostringstream& o, const std::vector<std::string>& items) {
  for (std::size_t i = 0; i < items.size() && i < kListed; ++i) o << "\n  " << items[i];
  if (items.size() > kListed) o << "\n  and " << items.size() - kListed << " more";
}

// A count of the lattice, which cells far apart can make larger than any
// whole number type.
std::string count(double v) {
  // The bound lies just under the largest 64-bit integer, about 9.22e18, beyond which llround has
  // no valid result. Larger counts are given to three significant digits.
  if (v < 9e18) return grouped_thousands(std::llround(v));
  std::ostringstream o;
  o.precision(3);
  o << v;
  return o.str();
}

std::string gigabytes(double bytes) {
  const double gb = bytes / 1e9;
  if (gb >= 100) return count(gb) + " GB";
  std::ostringstream o;
  o.precision(3);
  o << gb << " GB";
  return o.str();
}

// The cells on the lattice's four edges.
struct Extremes {
  // These point into the caller's span of cells and are valid only as long as it is. They stay
  // null until a cell on the lattice is met.
  const CellPlace *west = nullptr, *east = nullptr, *north = nullptr, *south = nullptr;
};

// Takes the sizes as doubles because it is called exactly when they may not fit an int.
[[noreturn]] void lattice_too_large(const std::string& file, double columns, double rows,
                                    const Extremes& e, const LatticeLimit& limit) {
  const double places = columns * rows;
  // Four bytes for each 32-bit value.
  const double slice = places * 4;
  const double slices = static_cast<double>(map_slices(limit.years, limit.series, limit.monthly));
  std::ostringstream o;
  o << file << ": the cells lie on a lattice of " << count(columns) << " columns x " << count(rows)
    << " rows of 250 m, " << count(places) << " places, more than the ";
  // The side limit is named first, because raising the option's limit on places would not help
  // against it.
  if (columns > kMaxSide || rows > kMaxSide)
    o << count(kMaxSide) << " columns or rows a raster may have";
  else
    o << grouped_thousands(limit.max_places) << " places the maps may have (" << limit.option
      << " N raises the limit)";
  o << ": each grid slice of the maps would take " << gigabytes(slice) << " of memory, and their "
    << count(slices) << " slices " << gigabytes(slice * slices)
    << " before compression. The cells farthest apart:";
  // Each cell once, with the edges it lies on.
  const std::pair<const char*, const CellPlace*> edges[] = {
      {"west", e.west}, {"east", e.east}, {"north", e.north}, {"south", e.south}};
  // One cell may hold several edges. If it is both west and north, the pass for west prints "west,
  // north", and the pass for north finds it at an earlier edge and prints nothing.
  for (std::size_t i = 0; i < std::size(edges); ++i) {
    std::string sides;
    bool before = false;
    for (std::size_t j = 0; j < std::size(edges); ++j) {
      if (edges[j].second != edges[i].second) continue;
      before = before || j < i;
      sides += (sides.empty() ? "" : ", ") + std::string(edges[j].first);
    }
    if (!before) o << "\n  " << sides << ": " << where(*edges[i].second);
  }
  o << "\n(a coordinate typed wrong, or cells of another coordinate system?)";
  throw InputError(o.str());
}

}  // namespace

// Counts the grid slices for the size estimate. Negative years count as none. The monthly part is
// 12 months of 5 slices a year, so 10 years add 600. The 64-bit year count keeps the products from
// overflowing an int.
std::int64_t map_slices(int years, bool series, bool monthly) {
  const std::int64_t y = std::max(years, 0);
  return y * kMapQuantities + std::int64_t{3} * kMapQuantities +
         (series ? std::int64_t{12} * kSeriesComponents : 0) + (monthly ? y * 12 * 5 : 0) +
         6;  // and the 6 layers of what each cell is
}

// Works in a fixed order: find the common phase, refuse cells off it, bound the size, then number
// the places. Each later step relies on the earlier ones. Bad cells are gathered before throwing,
// so one message can name several. No cells give an empty grid, and g.index keeps the order of
// `cells`.
MapGrid make_map_grid(std::span<const CellPlace> cells, const std::string& file,
                      const LatticeLimit& limit) {
  MapGrid g;
  if (cells.empty()) return g;
  const long long px = common_phase(cells, &CellPlace::x);
  const long long py = common_phase(cells, &CellPlace::y);

  std::vector<std::string> off;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  Extremes edge;
  bool first = true;
  for (const auto& c : cells) {
    // Cells off the lattice are left out of the extremes.
    if (!on_lattice(c.x, px) || !on_lattice(c.y, py)) {
      off.push_back(where(c));
      continue;
    }
    // The four tests are independent, since a single cell is the extreme on all sides. `first` is
    // a flag rather than a test for the first index, because earlier cells may have been skipped
    // as off the lattice.
    if (first || c.x < xmin) xmin = c.x, edge.west = &c;
    if (first || c.x > xmax) xmax = c.x, edge.east = &c;
    if (first || c.y < ymin) ymin = c.y, edge.south = &c;
    if (first || c.y > ymax) ymax = c.y, edge.north = &c;
    first = false;
  }
  if (!off.empty()) {
    std::ostringstream o;
    o << file << ": " << off.size() << " cell" << (off.size() == 1 ? " is" : "s are")
      << " off the 250 m lattice of the other cells' centres (the maps need every centre a whole "
         "number of 250 m cells from the others):";
    list(o, off);
    throw InputError(o.str());
  }

  // The size is bounded before it is taken as a whole number.
  const double columns = std::round((xmax - xmin) / kCellSize) + 1;
  // The extremes are centres, so one is added to the steps between them: 5273125 to 5273625 is two
  // steps and three rows.
  const double rows = std::round((ymax - ymin) / kCellSize) + 1;
  // The product is taken in doubles and cannot overflow. The sides need their own test, as one
  // very long row could keep within a raised limit on places and still not fit the int casts
  // below.
  if (columns * rows > static_cast<double>(limit.max_places) || columns > kMaxSide ||
      rows > kMaxSide)
    lattice_too_large(file, columns, rows, edge, limit);
  // Half a cell leads from the outermost centre to the grid's outer edge: 552125 becomes 552000.
  g.west = xmin - kCellSize / 2;
  g.north = ymax + kCellSize / 2;
  g.columns = static_cast<int>(columns);
  g.rows = static_cast<int>(rows);
  g.index.reserve(cells.size());
  // Maps each occupied place to the position in `cells` of the first cell on it.
  std::unordered_map<std::int64_t, std::size_t> taken;
  std::vector<std::string> twice;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto& c = cells[i];
    const auto col = std::llround((c.x - xmin) / kCellSize);
    const auto row = std::llround((ymax - c.y) / kCellSize);
    // Places are numbered row by row from the north-west corner: with 40 columns, row 2 and column
    // 5 give 85. `row` is a long long, so the product is not confined to 32 bits.
    const std::int64_t k = row * g.columns + col;
    // emplace leaves an existing entry alone, so a third cell on the same place is again reported
    // with the first one.
    const auto [it, fresh] = taken.emplace(k, i);
    if (!fresh) twice.push_back(where(cells[it->second]) + " and " + where(c));
    g.index.push_back(k);
  }
  if (!twice.empty()) {
    std::ostringstream o;
    o << file << ": " << twice.size() << " place" << (twice.size() == 1 ? "" : "s")
      << " of the maps' 250 m lattice held by two records (one record per cell):";
    list(o, twice);
    throw InputError(o.str());
  }
  return g;
}

// Takes the place of up to `cell_count` records and leaves the checks to make_map_grid. If the
// records end sooner, the grid simply has fewer cells; a negative count reads none.
MapGrid read_map_grid(const std::string& design_path, int cell_count, const LatticeLimit& limit,
                      const NumberRanges* chosen) {
  static const layout::Layout place{"(I10,2F10.0)"};
  const std::unique_ptr<layout::LineSource> file = open_design_records(design_path, chosen);
  layout::LineSource& in = *file;
  std::vector<CellPlace> cells;
  cells.reserve(static_cast<std::size_t>(std::max(cell_count, 0)));
  for (int cell = 1; cell <= cell_count && !in.at_end(); ++cell) {
    RecordLines record = read_record_lines(in);
    CellPlace c;
    // Taken before next(), so the one added gives the number of the line about to be read, which
    // the error messages name.
    c.line = record.line_number() + 1;
    const std::string_view first = record.next();
    // Only the first line's leading fields are needed: the cell number in columns 1 to 10, x in 11
    // to 20 and y in 21 to 30.
    const std::array<layout::Target, 3> t{{c.cell_number, c.x, c.y}};
    place.read_line(first, t, record.name(), c.line);
    cells.push_back(c);
  }
  return make_map_grid(cells, "soil and design file " + design_path, limit);
}

}  // namespace lysim::maps
