// Values of a cell for the maps: the year's totals of the annual totals file,
// the water leaving the bottom of the profile, the change of storage, their
// averages over the averaged years, the monthly totals of the grid series
// and (on request) of the report's monthly sections, all in millimetres. Each is taken where the
// file writers take theirs and converted the way a metric report converts it, so a map value and a
// file value of the same cell and year differ only by the file's rounding.
#include "output/output.hpp"
#include "output/report_common.hpp"

namespace lysim {

namespace {

// The last subprofile the cell has: its percolation leaves the profile
// (groundwater recharge of a natural soil, leakage through the bottom liner
// of a landfill).
int last_subprofile(const SimulationState& s) {
  int last = 1;
  for (int k = 1; k <= kMaxSubprofiles; ++k)
    if (s.sub.subprofile_seg_count[k] > 0) last = k;
  return last;
}

}  // namespace

void map_values_year(const SimulationState& s, CellMapValues& m) {
  const int year = s.calendar.year_index;
  if (year == 1) {
    m.present = false;
    m.sum.fill(0.0f);
    m.sumsq.fill(0.0f);
  }
  const auto& y = s.year;
  // The year's totals in inches, as the run keeps them.
  Table<float, kMapQuantities> inches;
  inches[kMapPrecipitation] = y.annual_precipitation;
  inches[kMapRunoff] = y.annual_runoff;
  inches[kMapEvapotranspiration] = y.annual_et;
  float drainage = 0.0f;
  for (int k = 1; k <= kMaxLiners; ++k) drainage += y.annual_lateral_drainage[k];
  inches[kMapLateralDrainage] = drainage;
  inches[kMapBottomOutflow] = y.annual_percolation[last_subprofile(s)];
  inches[kMapStorageChange] = y.storage_change;

  m.years = year;
  m.climate_year[year] = s.calendar.years[year];
  for (int q = 1; q <= kMapQuantities; ++q) m.annual[year][q] = inches[q] * 25.4f;
  // The lateral drainage of all subprofiles: the sum of the millimetres
  // written for each of them.
  float drainage_mm = 0.0f;
  for (int k = 1; k <= kMaxLiners; ++k) drainage_mm += y.annual_lateral_drainage[k] * 25.4f;
  m.annual[year][kMapLateralDrainage] = drainage_mm;

  // The months as the report's monthly sections write them in a metric
  // report: each month's total in inches times 25.4.
  if (s.run->collect_monthly_map_values) {
    const int last = last_subprofile(s);
    for (int month = 1; month <= 12; ++month) {
      auto& v = m.monthly[12 * (year - 1) + month];
      v[kMapPrecipitation] = y.monthly_precipitation[month] * 25.4f;
      v[kMapRunoff] = y.monthly_runoff[month] * 25.4f;
      v[kMapEvapotranspiration] = y.monthly_et[month] * 25.4f;
      float drained = 0.0f;
      for (int k = 1; k <= kMaxLiners; ++k) drained += y.monthly_lateral_drainage[k][month] * 25.4f;
      v[kMapLateralDrainage] = drained;
      v[kMapBottomOutflow] = y.monthly_percolation[last][month] * 25.4f;
    }
  }

  if (year <= s.run->average_skip_years) return;
  for (int q = 1; q <= kMapQuantities; ++q) {
    m.sum[q] += inches[q];
    m.sumsq[q] += inches[q] * inches[q];
  }
}

void map_values_cell_end(SimulationState& s, CellMapValues& m) {
  const RunParameters& r = *s.run;
  m.cell_number = s.site.cell_number;
  m.cell_x = s.site.cell_x;
  m.cell_y = s.site.cell_y;
  m.subprofiles = 0;
  for (int k = 1; k <= kMaxSubprofiles; ++k) m.subprofiles += output::subprofile_exists(s, k);
  m.has_liner = false;
  for (int l = 1; l <= s.site.layer_count; ++l) m.has_liner = m.has_liner || output::is_liner(s, l);
  m.bottom_layer_type = s.site.layer_count > 0 ? s.layers.layer_type[s.site.layer_count] : 0;
  const int n = r.year_count - r.average_skip_years;
  for (int q = 1; q <= kMapQuantities; ++q) {
    output::mean_sd(m.sum[q], m.sumsq[q], n, m.mean[q], m.sd[q]);
    m.mean[q] *= 25.4f;
    m.sd[q] *= 25.4f;
  }
  m.has_monthly = r.collect_monthly_map_values;
  m.has_series = r.series_year >= 1 && r.series_year <= r.year_count;
  for (int month = 1; month <= 12; ++month)
    for (int c = 1; c <= kSeriesComponents; ++c)
      m.series_monthly[month][c] = m.has_series ? s.series.series_monthly[month][c] : 0.0f;
  m.present = true;
}

}  // namespace lysim
