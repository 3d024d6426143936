// Annual totals grid file: one line per cell and year with the year's main
// water-balance totals, and per cell a line of averages and a line of
// standard deviations (millimetres in a metric run, inches in an English one,
// under the same header).
#include "output/report_common.hpp"

namespace lysim::output {
namespace {

void add(float& sum, float& sumsq, float x) {
  sum += x;
  sumsq += x * x;
}

}  // namespace

// Annual mean liner heads and, for the averaged years, the multi-year sums
// (inches, before any conversion), whatever the report switches say.
void annual_heads_and_sums(SimulationState& s) {
  auto& y = s.year;
  for (int k = 1; k <= 5; ++k) {
    float sum = 0.0f;
    for (int m = 1; m <= 12; ++m) sum += y.monthly_head[k][m];
    y.annual_head[k] = sum / 12.0f;
  }

  if (s.run->summary_output_switch != 1 || s.calendar.year_index <= s.run->average_skip_years) {
    return;
  }
  auto& c = s.cell;
  add(c.annual_sum_precipitation, c.annual_sumsq_precipitation, y.annual_precipitation);
  add(c.annual_sum_runoff, c.annual_sumsq_runoff, y.annual_runoff);
  add(c.annual_sum_et, c.annual_sumsq_et, y.annual_et);
  add(c.annual_sum_storage_change, c.annual_sumsq_storage_change, y.storage_change);
  for (int k = 1; k <= 6; ++k) {
    add(c.annual_sum_percolation[k], c.annual_sumsq_percolation[k], y.annual_percolation[k]);
  }
  for (int k = 1; k <= 5; ++k) {
    add(c.annual_sum_lateral_drainage[k], c.annual_sumsq_lateral_drainage[k],
        y.annual_lateral_drainage[k]);
  }
  for (int k = 1; k <= 5; ++k) {
    add(c.annual_sum_recirculation[k], c.annual_sumsq_recirculation[k], y.annual_recirculation[k]);
  }
  for (int k = 1; k <= 5; ++k) add(c.annual_sum_head[k], c.annual_sumsq_head[k], y.annual_head[k]);
  for (int l = 1; l <= 20; ++l) {
    add(c.annual_sum_recirc_in[l], c.annual_sumsq_recirc_in[l], y.annual_recirc_in[l]);
  }
}

// The year's line (values already in the report's units), with the file
// header above the early years of cell 1.
void annual_file_year_line(SimulationState& s) {
  static const layout::Layout header{
      "(' ANNUAL TOTALS FOR EACH 250X250 (M) GRID ELEMENT IN MM PER M2  (FOR M3 MULTIPLY BY "
      "62.5), AVERAGES (A) AND STANDARD DEVIATIONS (s) '/'  MAILLE   XC          YC        YEAR "
      "  PRECIPIT    RUNOFF     EVT    LYR   DRNAGE  LYR   DRNAGE  LYR   DRNAGE  LYR  PERCOL   "
      "LYR   PERCOL  LYR    PERCOL')"};
  static const layout::Layout line{"(I5,2F12.1,I8,1X,3F10.3,6(I4,F10.3))"};
  const auto& y = s.year;
  const auto& sub = s.sub;
  const int year = s.calendar.years[s.calendar.year_index];

  if (s.site.cell_number == 1 && year < 1961) layout::write(s.out.annual, header);
  layout::write(s.out.annual, line, s.site.cell_number, s.site.cell_x, s.site.cell_y, year,
                y.annual_precipitation, y.annual_runoff, y.annual_et, sub.subprofile_drain_layer[1],
                y.annual_lateral_drainage[1], sub.subprofile_drain_layer[2],
                y.annual_lateral_drainage[2], sub.subprofile_drain_layer[3],
                y.annual_lateral_drainage[3], sub.subprofile_liner_layer[1],
                y.annual_percolation[1], sub.subprofile_liner_layer[2], y.annual_percolation[2],
                sub.subprofile_liner_layer[3], y.annual_percolation[3]);
}

// The cell's average and standard-deviation lines (report units).
void annual_file_summary_lines(SimulationState& s, const AnnualStats& mean, const AnnualStats& sd) {
  static const layout::Layout average{"(I5,2F12.1,'   A',5X,3F10.3,6(I4,F10.3))"};
  static const layout::Layout deviation{"(29X,'   s     ',3F10.3,4X,6(F10.3,4X))"};
  const auto& sub = s.sub;
  layout::write(s.out.annual, average, s.site.cell_number, s.site.cell_x, s.site.cell_y,
                mean.precipitation, mean.runoff, mean.et, sub.subprofile_drain_layer[1],
                mean.lateral_drainage[1], sub.subprofile_drain_layer[2], mean.lateral_drainage[2],
                sub.subprofile_drain_layer[3], mean.lateral_drainage[3],
                sub.subprofile_liner_layer[1], mean.percolation[1], sub.subprofile_liner_layer[2],
                mean.percolation[2], sub.subprofile_liner_layer[3], mean.percolation[3]);
  layout::write(s.out.annual, deviation, sd.precipitation, sd.runoff, sd.et, sd.lateral_drainage[1],
                sd.lateral_drainage[2], sd.lateral_drainage[3], sd.percolation[1],
                sd.percolation[2], sd.percolation[3]);
}

}  // namespace lysim::output
