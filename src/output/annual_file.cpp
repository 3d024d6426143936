// Annual totals grid file: one line per cell and year with the year's main
// water-balance totals, and per cell a line of averages and a line of
// standard deviations (millimetres in a metric run, inches in an English one,
// under the same header).
#include "output/report_common.hpp"

namespace lysim::output {
// The year's line (values already in the report's units), with the file
// header above the early years of cell 1.
void annual_file_year_line(const SimulationState& s, const AnnualTotals& y, CellOutput& out) {
  static const layout::Layout header{
      "(' ANNUAL TOTALS FOR EACH 250X250 (M) GRID ELEMENT IN MM PER M2  (FOR M3 MULTIPLY BY "
      "62.5), AVERAGES (A) AND STANDARD DEVIATIONS (s) '/'  MAILLE   XC          YC        YEAR "
      "  PRECIPIT    RUNOFF     EVT    LYR   DRNAGE  LYR   DRNAGE  LYR   DRNAGE  LYR  PERCOL   "
      "LYR   PERCOL  LYR    PERCOL')"};
  static const layout::Layout line{"(I5,2F12.1,I8,1X,3F10.3,6(I4,F10.3))"};
  const auto& sub = s.sub;
  const int year = s.calendar.years[s.calendar.year_index];

  if (s.site.cell_number == 1 && year < 1961) layout::write(out.annual, header);
  layout::write(out.annual, line, s.site.cell_number, s.site.cell_x, s.site.cell_y, year,
                y.precipitation, y.runoff, y.et, sub.subprofile_drain_layer[1],
                y.lateral_drainage[1], sub.subprofile_drain_layer[2], y.lateral_drainage[2],
                sub.subprofile_drain_layer[3], y.lateral_drainage[3], sub.subprofile_liner_layer[1],
                y.percolation[1], sub.subprofile_liner_layer[2], y.percolation[2],
                sub.subprofile_liner_layer[3], y.percolation[3]);
}

// The cell's average and standard-deviation lines (report units).
void annual_file_summary_lines(const SimulationState& s, const AnnualStats& mean,
                               const AnnualStats& sd, CellOutput& out) {
  static const layout::Layout average{"(I5,2F12.1,'   A',5X,3F10.3,6(I4,F10.3))"};
  static const layout::Layout deviation{"(29X,'   s     ',3F10.3,4X,6(F10.3,4X))"};
  const auto& sub = s.sub;
  layout::write(out.annual, average, s.site.cell_number, s.site.cell_x, s.site.cell_y,
                mean.precipitation, mean.runoff, mean.et, sub.subprofile_drain_layer[1],
                mean.lateral_drainage[1], sub.subprofile_drain_layer[2], mean.lateral_drainage[2],
                sub.subprofile_drain_layer[3], mean.lateral_drainage[3],
                sub.subprofile_liner_layer[1], mean.percolation[1], sub.subprofile_liner_layer[2],
                mean.percolation[2], sub.subprofile_liner_layer[3], mean.percolation[3]);
  layout::write(out.annual, deviation, sd.precipitation, sd.runoff, sd.et, sd.lateral_drainage[1],
                sd.lateral_drainage[2], sd.lateral_drainage[3], sd.percolation[1],
                sd.percolation[2], sd.percolation[3]);
}

}  // namespace lysim::output
