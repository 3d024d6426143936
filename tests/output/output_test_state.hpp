#pragma once
// A small cell for the output tests: run options, a layer profile described
// by its layer types, and helpers to read back the lines a sink received.
#include <memory>
#include <string>
#include <vector>

#include "output/cell_output.hpp"
#include "state/simulation_state.hpp"

namespace lysim::testing {

struct OutputCell {
  RunParameters run;
  std::unique_ptr<SimulationState> state = std::make_unique<SimulationState>();
  SimulationState& s = *state;
  CellOutput out;  // what the cell writes

  OutputCell(const OutputCell&) = delete;  // the state points at `run` and `out`
  OutputCell& operator=(const OutputCell&) = delete;

  explicit OutputCell(int output_units, int year_count = 1) {
    run.output_units = output_units;
    run.year_count = year_count;
    run.series_year = 1;
    run.daily_output_switch = 1;
    run.monthly_output_switch = 1;
    run.annual_output_switch = 1;
    run.summary_output_switch = 1;
    s.run = &run;
    write_notes_to(s, out);
    s.site.cell_number = 1;
    s.site.cell_x = 1000.5f;
    s.site.cell_y = 2000.3f;
    s.site.cell_area = 6.25f;
    s.climate.days_in_year = 365;
    s.calendar.year_index = 1;
    for (int y = 1; y <= kMaxYears; ++y) s.calendar.years[y] = 1959 + y;
  }

  // Layers with the given types (1..4), 10 inches thick; `bottoms` are the
  // bottom layers L(k) of the subprofiles, `drains` the drainage layers D(k).
  void profile(const std::vector<int>& types, const std::vector<int>& bottoms,
               const std::vector<int>& drains = {}) {
    s.site.layer_count = static_cast<int>(types.size());
    for (int l = 1; l <= s.site.layer_count; ++l) {
      s.layers.layer_type[l] = types[l - 1];
      s.layers.thickness[l] = 10.0f;
    }
    for (int k = 1; k <= static_cast<int>(bottoms.size()); ++k) {
      s.sub.subprofile_liner_layer[k] = bottoms[k - 1];
    }
    for (int k = 1; k <= static_cast<int>(drains.size()); ++k) {
      s.sub.subprofile_drain_layer[k] = drains[k - 1];
    }
  }
};

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
inline std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

}  // namespace lysim::testing
