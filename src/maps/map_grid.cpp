// The lattice of the maps from the cells' coordinates, with the checks that
// every cell sits on it and no two share a place.
#include "maps/map_grid.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "base/errors.hpp"
#include "input/record_lines.hpp"
#include "input/record_selection.hpp"
#include "layout/layout.hpp"

namespace lysim::maps {
namespace {

// A centre counts as on the lattice within a centimetre.
constexpr double kTolerance = 0.01;
constexpr std::size_t kListed = 20;  // cells named in one message

// Offset of a coordinate within its cell, in whole centimetres (0..24999).
long long phase_cm(double v) {
  const double r = std::fmod(v, kCellSize);
  long long cm = std::llround((r < 0 ? r + kCellSize : r) * 100.0);
  return cm % 25000;
}

// The phase most cells share: the lattice the others are off.
long long common_phase(std::span<const CellPlace> cells, double CellPlace::*axis) {
  std::map<long long, int> count;
  for (const auto& c : cells) ++count[phase_cm(c.*axis)];
  return std::max_element(count.begin(), count.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

bool on_lattice(double v, long long phase) {
  const double steps = (v - static_cast<double>(phase) / 100.0) / kCellSize;
  return std::abs(steps - std::round(steps)) * kCellSize <= kTolerance;
}

std::string where(const CellPlace& c) {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(1);
  o << "cell " << c.cell_number << " (line " << c.line << ", x " << c.x << ", y " << c.y << ")";
  return o.str();
}

void list(std::ostringstream& o, const std::vector<std::string>& items) {
  for (std::size_t i = 0; i < items.size() && i < kListed; ++i) o << "\n  " << items[i];
  if (items.size() > kListed) o << "\n  and " << items.size() - kListed << " more";
}

}  // namespace

MapGrid make_map_grid(std::span<const CellPlace> cells, const std::string& file) {
  MapGrid g;
  if (cells.empty()) return g;
  const long long px = common_phase(cells, &CellPlace::x);
  const long long py = common_phase(cells, &CellPlace::y);

  std::vector<std::string> off;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  bool first = true;
  for (const auto& c : cells) {
    if (!on_lattice(c.x, px) || !on_lattice(c.y, py)) {
      off.push_back(where(c));
      continue;
    }
    if (first || c.x < xmin) xmin = c.x;
    if (first || c.x > xmax) xmax = c.x;
    if (first || c.y < ymin) ymin = c.y;
    if (first || c.y > ymax) ymax = c.y;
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

  g.west = xmin - kCellSize / 2;
  g.north = ymax + kCellSize / 2;
  g.columns = static_cast<int>(std::llround((xmax - xmin) / kCellSize)) + 1;
  g.rows = static_cast<int>(std::llround((ymax - ymin) / kCellSize)) + 1;
  g.index.reserve(cells.size());
  std::unordered_map<std::int64_t, std::size_t> taken;
  std::vector<std::string> twice;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto& c = cells[i];
    const auto col = std::llround((c.x - xmin) / kCellSize);
    const auto row = std::llround((ymax - c.y) / kCellSize);
    const std::int64_t k = row * g.columns + col;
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

MapGrid read_map_grid(const std::string& design_path, int cell_count, const NumberRanges* chosen) {
  static const layout::Layout place{"(I10,2F10.0)"};
  const std::unique_ptr<layout::LineSource> file = open_design_records(design_path, chosen);
  layout::LineSource& in = *file;
  std::vector<CellPlace> cells;
  cells.reserve(static_cast<std::size_t>(std::max(cell_count, 0)));
  for (int cell = 1; cell <= cell_count && !in.at_end(); ++cell) {
    RecordLines record = read_record_lines(in);
    CellPlace c;
    c.line = record.line_number() + 1;
    const std::string_view first = record.next();
    const std::array<layout::Target, 3> t{{c.cell_number, c.x, c.y}};
    place.read_line(first, t, record.name(), c.line);
    cells.push_back(c);
  }
  return make_map_grid(cells, "soil and design file " + design_path);
}

}  // namespace lysim::maps
