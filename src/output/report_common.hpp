#pragma once
// Helpers shared by the output operations: the subprofile notation of the
// report (L, H, D), unit conversions and volumes, and the multi-year
// statistics shared by the averages section and the annual totals file.
// Internal to src/output.
#include <cmath>
#include <span>
#include <string_view>

#include "layout/layout.hpp"
#include "output/cell_output.hpp"
#include "state/simulation_state.hpp"
#include "state/units.hpp"

namespace lysim::output {

// English report: inches, feet, acres. Any other code: millimetres,
// centimetres, metres, hectares.
inline bool english(const SimulationState& s) { return s.run->output_units == 1; }

// L(k): bottom layer of subprofile k; the subprofile exists when it is > 0.
inline int bottom_layer(const SimulationState& s, int k) { return s.sub.subprofile_liner_layer[k]; }
inline bool subprofile_exists(const SimulationState& s, int k) { return bottom_layer(s, k) > 0; }

inline bool is_liner(const SimulationState& s, int l) {
  if (l < 1 || l > s.site.layer_count) return false;
  return is_liner_type(s.layers.layer_type[l]);
}

// H(k): the head is reported on top of the liner, i.e. on the upper layer of
// a two-layer liner.
inline int head_layer(const SimulationState& s, int k) {
  const int L = bottom_layer(s, k);
  return is_liner(s, L - 1) ? L - 1 : L;
}

// D(k): lateral drainage layer above liner k (k = 1..5), 0 when none.
inline int drain_layer(const SimulationState& s, int k) {
  return k <= kMaxLiners ? s.sub.subprofile_drain_layer[k] : 0;
}

// Layers of subprofile k: L(k-1)+1 .. L(k).
inline int first_layer_of(const SimulationState& s, int k) {
  return k == 1 ? 1 : bottom_layer(s, k - 1) + 1;
}

// Area of the cell in the report's unit: hectares, or acres in an English
// report.
inline float cell_area_out(const SimulationState& s) {
  return english(s) ? s.site.cell_area * 2.471f : s.site.cell_area;
}

// Volume of a depth over the cell: cubic feet from inches and acres, cubic
// metres from millimetres and hectares.
inline float volume(const SimulationState& s, float depth) {
  if (english(s)) return cell_area_out(s) * 43560.0f * depth / 12.0f;
  return s.site.cell_area * 10.0f * depth;
}

// Percentage of the precipitation; a year (or a mean) without precipitation
// gives 0.
inline float percent(float value, float precipitation) {
  if (precipitation == 0.0f) return 0.0f;
  return value * 100.0f / precipitation;
}

// Depth as printed: inches, or millimetres in a metric report.
inline float depth_out(const SimulationState& s, float inches) {
  return english(s) ? inches : inches * kMmPerInch;
}
inline float depth_out(const SimulationState& s, double inches) {
  return english(s) ? static_cast<float>(inches) : static_cast<float>(inches * kMmPerInch);
}

// January to June and July to December of a monthly row.
inline std::span<const float> first_half(const Table<float, 12>& t) { return {t.data(), 6}; }
inline std::span<const float> second_half(const Table<float, 12>& t) { return {t.data() + 6, 6}; }

inline Table<float, 12> scaled(const Table<float, 12>& t, float factor) {
  Table<float, 12> r;
  for (int m = 1; m <= 12; ++m) r[m] = t[m] * factor;
  return r;
}

// Means (or standard deviations) of the annual totals over the averaged years.
struct AnnualStats {
  float precipitation = 0, runoff = 0, et = 0, storage_change = 0;
  Table<float, 6> percolation;
  Table<float, 5> lateral_drainage, recirculation, head;
  Table<float, 20> recirc_in;
};

// Mean and standard deviation from a sum and a sum of squares over n years
// (a single year, or none, has no spread).
inline void mean_sd(float sum, float sumsq, int n, float& mean, float& sd) {
  const float fn = static_cast<float>(n);
  mean = n > 0 ? sum / fn : 0.0f;
  sd = 0.0f;
  if (n > 1) {
    float v = sumsq - sum * sum / fn;
    if (v < 0.0f) v = 0.0f;
    sd = std::sqrt(v / static_cast<float>(n - 1));
  }
}

// Form feed: starts a new page of the printed report.
inline constexpr std::string_view kFormFeed{"\f", 1};

// ---- steps shared between files ----

// Grid series step of the daily output (series.cpp): stores the day's values
// of the series year (mm) and writes the cell's lines after the last day.
void series_day(const SimulationState& s, SeriesAccumulators& series, CellOutput& out);

// The year's totals as the annual section and file print them (report units).
struct AnnualTotals {
  float precipitation = 0, runoff = 0, et = 0;
  Table<float, 6> percolation;
  Table<float, 5> lateral_drainage, recirculation, head;
  Table<float, 20> recirc_in;
  float storage_change = 0, profile_water = 0, end_storage = 0;
  float start_snow_water = 0, end_snow_water = 0, balance = 0;
};

// Annual totals file (annual_file.cpp): the year's line and the cell's
// average and standard-deviation lines.
void annual_file_year_line(const SimulationState& s, const AnnualTotals& y, CellOutput& out);
void annual_file_summary_lines(const SimulationState& s, const AnnualStats& mean,
                               const AnnualStats& sd, CellOutput& out);

}  // namespace lysim::output
