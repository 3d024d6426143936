// Checks of the whole soil and design file before the run: the number of
// records and the soil-water curve of every layer.
#include "input/design_checks.hpp"

#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "input/input.hpp"
#include "layout/layout.hpp"
#include "setup/setup.hpp"
#include "state/errors.hpp"
#include "state/simulation_state.hpp"

namespace lysim {
namespace {

constexpr int kGroupsPerLine = 6;
constexpr std::size_t kMaxListedProblems = 100;

// Lines a record takes, from its layer count; 1 when the count is not 1 to
// 20 (the check before the run reports such a record).
int record_lines(int layers) {
  if (layers < 1 || layers > kMaxLayers) return 1;
  return 1 + (layers - 1) / kGroupsPerLine;
}

std::string number(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Columns of a field of layer k's group: field 0 is the type, 1 the
// thickness, 2 the porosity, 3 the field capacity, 4 the wilting point. The
// first line holds 15 site fields of 10 columns before its six groups.
std::string columns(int k, int field) {
  const int group = (k - 1) % kGroupsPerLine;
  const int first = (k <= kGroupsPerLine ? 150 : 0) + group * 80 + field * 10 + 1;
  return "columns " + std::to_string(first) + "-" + std::to_string(first + 9);
}

}  // namespace

int count_design_records(const std::string& path) {
  static const layout::Layout count_layout{"(110X,I10)"};
  layout::FileLines in(path, "soil and design file");
  int records = 0;
  while (!in.at_end()) {
    const std::string_view line = in.next();
    ++records;
    int layers = 0;
    try {
      const std::array<layout::Target, 1> t{{layers}};
      count_layout.read_line(line, t, in.name(), in.line_number());
    } catch (const InputError&) {
      layers = 0;
    }
    for (int extra = record_lines(layers) - 1; extra > 0 && !in.at_end(); --extra) in.next();
  }
  return records;
}

void check_soil_curves(const std::string& path, int cell_count) {
  if (cell_count <= 0) return;
  layout::FileLines in(path, "soil and design file");
  auto state = std::make_unique<SimulationState>();  // large tables: not on the stack
  SimulationState& s = *state;
  std::vector<std::string> bad;
  int unlisted = 0;
  for (int cell = 1; cell <= cell_count; ++cell) {
    s.calendar.cell_ordinal = cell;
    read_cell_record(s, in);
    s.out.clear();  // the cell-number notice belongs to the run
    const int n = s.site.layer_count;
    const int first_line = in.line_number() - (record_lines(n) - 1);
    const Layers& l = s.layers;
    // The values as read: the set-up corrects them in place.
    std::array<float, kMaxLayers> porosity{}, fc{}, wp{};
    for (int j = 1; j <= n; ++j) {
      porosity[j - 1] = l.porosity[j];
      fc[j - 1] = l.field_capacity[j];
      wp[j - 1] = l.wilting_point[j];
    }
    layer_soil_characteristics(s);
    for (int j = 1; j <= n; ++j) {
      const float lambda = l.pore_size_index[j];
      const float psi = l.bubbling_pressure[j];
      const bool lambda_ok = std::isfinite(lambda) && lambda > 0.0f;
      const bool psi_ok = std::isfinite(psi) && psi > 0.0f;
      if (lambda_ok && psi_ok) continue;
      if (bad.size() >= kMaxListedProblems) {
        ++unlisted;
        continue;
      }
      const int line = first_line + (j - 1) / kGroupsPerLine;
      bad.push_back(in.name() + ":" + std::to_string(line) + ": cell " +
                    std::to_string(s.site.cell_number) + ", layer " + std::to_string(j) +
                    ": field capacity " + number(fc[j - 1]) + " (" + columns(j, 3) +
                    ") and wilting point " + number(wp[j - 1]) + " (" + columns(j, 4) +
                    ") with porosity " + number(porosity[j - 1]) + " (" + columns(j, 2) +
                    "): expected a field capacity far enough above the wilting point for a "
                    "soil-water curve, found pore-size index " +
                    number(lambda) + " and bubbling pressure " + number(psi));
    }
  }
  if (bad.empty()) return;
  std::string msg = "soil and design file " + path + ": " + std::to_string(bad.size() + unlisted) +
                    (bad.size() + unlisted == 1 ? " layer" : " layers") +
                    " with a degenerate soil-water curve:";
  for (const std::string& m : bad) msg += "\n  " + m;
  if (unlisted > 0) msg += "\n  (" + std::to_string(unlisted) + " more layers not listed)";
  throw InputError(msg);
}

}  // namespace lysim
