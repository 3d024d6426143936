// Grid series files: for one chosen year of the run, each cell gets one line
// per water-balance component with 183 two-day totals, 12 monthly totals and
// the annual total, in millimetres.
#include <string>
#include <string_view>
#include <vector>

#include "output/report_common.hpp"
#include "state/units.hpp"

namespace lysim::output {
namespace {

// Month m covers days month_end_days[m] + 1 .. month_end_days[m + 1] of a
// 365-day calendar (the totals ignore 29 February's shift and day 366).
constexpr int month_end_days[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// The notice is in Latin-1: both accented capitals are the single byte 0xC9.
constexpr std::string_view kLeapSeriesYearNotice =
    "ATTENTION: ANN\xC9"
    "E   DES DONN\xC9"
    "ES JOURNALIERES N,EST PAS DE 365 JOURS";

// Day values of the twelve components, in mm. Single-precision quantities are
// converted in single precision, the drainage results in double.
void store_day(const SimulationState& s, SeriesAccumulators& acc, int day) {
  auto& row = acc.series_daily[day];
  const auto& sub = s.sub;
  row[1] = s.climate.daily_precipitation[day] * kMmPerInch;
  row[2] = s.day.runoff_today * kMmPerInch;
  row[3] = s.day.et_today * kMmPerInch;
  row[4] = (sub.lateral_drainage[1] + sub.recirc_drained[1]) * kMmPerInch;
  row[5] = sub.percolation[1] * kMmPerInch;
  row[6] = (sub.lateral_drainage[2] + sub.recirc_drained[2]) * kMmPerInch;
  row[7] = sub.percolation[2] * kMmPerInch;
  row[8] = (sub.lateral_drainage[3] + sub.recirc_drained[3]) * kMmPerInch;
  row[9] = sub.percolation[3] * kMmPerInch;
  row[10] = s.day.surface_evap_today * kMmPerInch;
  row[11] = s.day.transpiration_today * kMmPerInch;
  row[12] = s.day.subsurface_evap_today * kMmPerInch;
}

void write_cell_lines(const SimulationState& s, SeriesAccumulators& acc, CellOutput& out) {
  static const layout::Layout header{
      "('NMAILLE    XC        YC     ',2196X,'    MOIS1         MOIS2      MOIS3      MOIS4      "
      "MOIS5      MOIS6         MOIS7      MOIS8      MOIS9      MOIS10     MOIS11        MOIS12  "
      "    ANNEE')"};
  static const layout::Layout data{"(I6,2F11.1,183F12.6,12(1X,F12.4),F15.4,'     FIN')"};

  for (int c = 1; c <= kSeriesComponents; ++c) {
    for (int i = 1; i <= 183; ++i) {
      acc.series_two_day[i][c] =
          static_cast<float>(acc.series_daily[2 * i - 1][c] + acc.series_daily[2 * i][c]);
    }
    for (int m = 1; m <= 12; ++m) {
      float total = 0.0f;  // accumulated in single precision, day by day
      for (int d = month_end_days[m - 1] + 1; d <= month_end_days[m]; ++d) {
        total = static_cast<float>(total + acc.series_daily[d][c]);
      }
      acc.series_monthly[m][c] = total;
    }
  }

  // A header above the line of every cell numbered 1 or less: the files of a
  // grid numbered from 1 get it once, at their top.
  if (s.site.cell_number <= 1) {
    for (int c = 1; c <= kSeriesComponents; ++c) layout::write(out.series[c], header);
  }

  for (int c = 1; c <= kSeriesComponents; ++c) {
    float annual = 0.0f;
    for (int m = 1; m <= 12; ++m) annual += acc.series_monthly[m][c];
    acc.series_annual[c] = annual;
  }

  std::vector<layout::Value> values;  // once per cell and file, not per day
  values.reserve(3 + 183 + 12 + 1);
  for (int c = 1; c <= kSeriesComponents; ++c) {
    values.clear();
    values.emplace_back(s.site.cell_number);
    values.emplace_back(s.site.cell_x);
    values.emplace_back(s.site.cell_y);
    for (int i = 1; i <= 183; ++i) values.emplace_back(acc.series_two_day[i][c]);
    for (int m = 1; m <= 12; ++m) values.emplace_back(acc.series_monthly[m][c]);
    values.emplace_back(acc.series_annual[c]);
    data.write(out.series[c], values);
  }
}

}  // namespace

void series_day(const SimulationState& s, SeriesAccumulators& series, CellOutput& out) {
  const RunParameters& run = *s.run;
  const int year_index = s.calendar.year_index;
  const int day = s.calendar.day_of_year;
  const int days_in_year = s.climate.days_in_year;

  if (days_in_year != 365 && year_index == run.series_year) {
    // Written on every day of such a year: the line is formed once.
    static const std::string notice_line = layout::free_format(kLeapSeriesYearNotice) + '\n';
    out.console += notice_line;
  }
  if (year_index == run.series_year) store_day(s, series, day);
  if (year_index == run.year_count && day == days_in_year) write_cell_lines(s, series, out);
}

}  // namespace lysim::output
