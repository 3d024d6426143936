// The steps of the day, month, year and cell that the driver runs between
// the process calls: month bookkeeping, the evaporative-zone floor, the
// surface excess, the tallies and peaks, the liner head statistics and the
// annual water balance.
#include <cmath>

#include "driver/cell.hpp"
#include "state/units.hpp"

namespace lysim {

namespace {

// The top segments whose tiny drainage-step changes are dropped each day.
constexpr int kSmallChangeSegments = 19;

}  // namespace

// The day count is raised first and set back to 1 when the month differs from that of the day
// before: going from 31 January to 1 February it runs 31, 32, 1. The tallies of the day use
// month_index and days_in_month_so_far as subscripts, so this must run before them.
void advance_calendar(Calendar& c, int month_of_day) {
  c.days_in_month_so_far += 1;
  c.month = month_of_day;
  if (c.month != c.current_month) {
    c.month_index += 1;
    c.days_in_month_so_far = 1;
  }
  // Stays at the month of the last day handled, so month-end work that reads it must come before
  // the next day's call.
  c.current_month = c.month;
}

void zero_small_changes(Segments& g) {
  for (int i = 1; i <= kSmallChangeSegments; ++i)
    if (std::fabs(g.seg_change_d[i]) < 1e-8f) g.seg_change_d[i] = 0;
}

// Works on the water at the middle of the drainage step, seg_water_d plus half of seg_change_d, as
// the year-end storage does. The refill is only added up in wp_refill; et_today is not changed
// here.
void evap_zone_floor(SimulationState& s) {
  auto& g = s.segs;
  auto& d = s.day;
  d.wp_refill = 0;
  float zone_water = 0;
  for (int i = 1; i <= kZoneSegments; ++i) {
    // The limit is tested before a segment is refilled, so the total can pass et_today once. With
    // et_today 0.10 and 0.08 refilled so far, a deficit of 0.05 is still filled, giving 0.13, and
    // later segments get nothing.
    if (g.seg_water_d[i] + g.seg_change_d[i] / 2 < g.seg_wp_storage_d[i] &&
        !(d.wp_refill > d.et_today)) {
      d.wp_refill = static_cast<float>(
          d.wp_refill + (g.seg_wp_storage_d[i] - g.seg_water_d[i] - g.seg_change_d[i] / 2));
      // Leaves the mid-step water exactly at wilting point. With wilting point 0.50, water 0.46
      // and change 0.02, the refill is 0.03, the water becomes 0.49 and 0.49 + 0.01 is 0.50.
      g.seg_water_d[i] = g.seg_wp_storage_d[i] - g.seg_change_d[i] / 2;
      // The start water moves too, so the refill does not show up as a difference between start
      // and present water.
      g.seg_start_water_d[i] = g.seg_water_d[i];
    }
    zone_water = static_cast<float>(zone_water + (g.seg_water_d[i] + g.seg_change_d[i] / 2));
  }
  d.evap_zone_water = zone_water / s.site.evap_zone_depth;
  if (d.evap_zone_water < s.cell.min_evap_zone_water)
    s.cell.min_evap_zone_water = d.evap_zone_water;
  if (d.evap_zone_water > s.cell.max_evap_zone_water)
    s.cell.max_evap_zone_water = d.evap_zone_water;
}

// With an area fraction of 0.8 and an excess of 0.5, 0.4 runs off and 0.1 remains. Runoff has to
// be taken first, because the next statement overwrites the excess.
void route_surface_excess(SimulationState& s) {
  auto& d = s.day;
  auto& w = s.surface;
  const float f = s.site.runoff_area_fraction;
  d.runoff_today += d.surface_excess * f;
  d.surface_excess = (1 - f) * d.surface_excess;
  // Without snow the remainder stays in surface_excess, and year_end_balance counts it together
  // with the snow water.
  if (w.snow_water > 0) {
    // snow_water is kept in inches, the total and liquid amounts in millimetres, so all three must
    // be raised together.
    w.snow_water += d.surface_excess;
    w.snow_total += d.surface_excess * kMmPerInch;
    w.snow_liquid += d.surface_excess * kMmPerInch;
    d.surface_excess = 0;
  }
}

// Needs the month index and day count of the current day. Call it once per subprofile and day: it
// takes the recirculated share out of lateral_drainage in place, and a second call would split the
// rest again.
void tally_subprofile(SimulationState& s, int k) {
  auto& b = s.sub;
  auto& y = s.year;
  auto& p = s.cell;
  const int mi = s.calendar.month_index;

  y.daily_heads[k][s.calendar.days_in_month_so_far] = static_cast<float>(b.liner_head[k]);
  // Holds a running sum during the month; month_end_head_statistics turns it into the mean.
  y.monthly_head[k][mi] = static_cast<float>(y.monthly_head[k][mi] + b.liner_head[k]);

  const int drain_layer = b.subprofile_drain_layer[k];
  if (drain_layer > 0) {
    // The split comes before the drainage tallies, so these hold only water that leaves the
    // profile. With 0.20 drained and 25 percent recirculated, 0.05 goes back and 0.15 is tallied.
    b.recirc_drained[k] = b.lateral_drainage[k] * s.layers.recirc_percent[drain_layer] / 100;
    b.lateral_drainage[k] -= b.recirc_drained[k];
    y.monthly_recirculation[k][mi] =
        static_cast<float>(y.monthly_recirculation[k][mi] + b.recirc_drained[k]);
    y.annual_recirculation[k] = static_cast<float>(y.annual_recirculation[k] + b.recirc_drained[k]);
    if (b.recirc_drained[k] > p.peak_recirculation[k])
      p.peak_recirculation[k] = static_cast<float>(b.recirc_drained[k]);
  }

  y.monthly_lateral_drainage[k][mi] =
      static_cast<float>(y.monthly_lateral_drainage[k][mi] + b.lateral_drainage[k]);
  y.annual_lateral_drainage[k] =
      static_cast<float>(y.annual_lateral_drainage[k] + b.lateral_drainage[k]);
  if (b.lateral_drainage[k] > p.peak_lateral_drainage[k])
    p.peak_lateral_drainage[k] = static_cast<float>(b.lateral_drainage[k]);
  if (b.percolation[k] > p.peak_percolation[k])
    p.peak_percolation[k] = static_cast<float>(b.percolation[k]);
  y.monthly_percolation[k][mi] =
      static_cast<float>(y.monthly_percolation[k][mi] + b.percolation[k]);
  y.annual_percolation[k] = static_cast<float>(y.annual_percolation[k] + b.percolation[k]);
}

// Uses the sum form of the sample variance, which needs no mean beforehand. Heads of 1, 2 and 3
// give sum 6 and squares 14, so (3 * 14 - 36) / 6 = 1. Run it once per month, before
// advance_calendar moves to the next one.
void month_end_head_statistics(SimulationState& s) {
  auto& y = s.year;
  const int n = s.calendar.days_in_month_so_far;
  const int mi = s.calendar.month_index;
  for (int k = 1; k <= kMaxLiners; ++k) {
    const float sum = y.monthly_head[k][mi];
    float sum_sq = 0;
    for (int d = 1; d <= n; ++d) sum_sq += y.daily_heads[k][d] * y.daily_heads[k][d];
    // A one-day month divides 0 by 0; the NaN fails the test below and
    // gives a deviation of 0, as does a variance rounded below 0.
    const float variance =
        (static_cast<float>(n) * sum_sq - sum * sum) / static_cast<float>(n * (n - 1));
    // Overwrites the sum with the mean, so a second call would divide by the days again.
    y.monthly_head[k][mi] = sum / static_cast<float>(n);
    y.monthly_head_sd[k][s.calendar.current_month] = variance > 0 ? std::sqrt(variance) : 0.0f;
  }
}

void year_end_balance(SimulationState& s) {
  auto& y = s.year;
  auto& g = s.segs;
  auto& b = s.sub;
  // Water waiting above subprofiles 2 to 6 belongs to the profile although no segment holds it
  // yet.
  y.end_storage = b.subprofile_excess[2];
  for (int k = 3; k <= kMaxSubprofiles; ++k) y.end_storage += b.subprofile_excess[k];
  for (int i = 1; i <= g.seg_count; ++i)
    y.end_storage = static_cast<float>(y.end_storage + (g.seg_water_d[i] + g.seg_change_d[i] / 2));
  y.end_snow_water = s.day.surface_excess + s.surface.snow_water;
  y.annual_inflow = static_cast<float>(s.climate.days_in_year) * s.site.total_subsurface_inflow;
  // Covers profile and snow together, so water passing from snow into the soil cancels out.
  y.storage_change = y.end_storage - y.profile_water + y.end_snow_water - y.start_snow_water;
  // Percolation from an upper subprofile is inflow to the next one, so only that of the deepest
  // one present leaves the cell.
  int deepest = 1;
  for (int k = kMaxSubprofiles; k >= 2; --k)
    if (b.subprofile_seg_count[k] > 0) {
      deepest = k;
      break;
    }
  // A closed year gives about 0: precipitation 40, less runoff 5, evapotranspiration 25, storage
  // change 1, drainage 6 and percolation 3, with no inflow.
  y.annual_balance = y.annual_precipitation - y.annual_runoff - y.annual_et - y.storage_change -
                     y.annual_lateral_drainage[1] - y.annual_lateral_drainage[2] -
                     y.annual_lateral_drainage[3] - y.annual_lateral_drainage[4] -
                     y.annual_lateral_drainage[5] + y.annual_inflow - y.annual_percolation[deepest];
}

namespace {

// A sum and a sum of squares are enough for a mean and deviation over the years without keeping
// each year's value.
void add(float& sum, float& sumsq, float x) {
  sum += x;
  sumsq += x * x;
}

}  // namespace

// The heads must already be monthly means, so month_end_head_statistics has to have run for the
// twelve months.
void add_monthly_sums(SimulationState& s) {
  const auto& y = s.year;
  auto& c = s.cell;
  for (int m = 1; m <= 12; ++m) {
    add(c.monthly_sum_precipitation[m], c.monthly_sumsq_precipitation[m],
        y.monthly_precipitation[m]);
    add(c.monthly_sum_runoff[m], c.monthly_sumsq_runoff[m], y.monthly_runoff[m]);
    add(c.monthly_sum_et[m], c.monthly_sumsq_et[m], y.monthly_et[m]);
    for (int k = 1; k <= kMaxSubprofiles; ++k) {
      add(c.monthly_sum_percolation[k][m], c.monthly_sumsq_percolation[k][m],
          y.monthly_percolation[k][m]);
    }
    for (int k = 1; k <= kMaxLiners; ++k) {
      add(c.monthly_sum_lateral_drainage[k][m], c.monthly_sumsq_lateral_drainage[k][m],
          y.monthly_lateral_drainage[k][m]);
      add(c.monthly_sum_recirculation[k][m], c.monthly_sumsq_recirculation[k][m],
          y.monthly_recirculation[k][m]);
      add(c.monthly_sum_head[k][m], c.monthly_sumsq_head[k][m], y.monthly_head[k][m]);
    }
    for (int l = 1; l <= kMaxLayers; ++l) {
      add(c.monthly_sum_recirc_in[l][m], c.monthly_sumsq_recirc_in[l][m],
          y.monthly_recirc_in[l][m]);
    }
  }
}

// Each month weighs the same, whatever its number of days.
void annual_mean_heads(YearTallies& y) {
  for (int k = 1; k <= kMaxLiners; ++k) {
    float sum = 0.0f;
    for (int m = 1; m <= 12; ++m) sum += y.monthly_head[k][m];
    y.annual_head[k] = sum / 12.0f;
  }
}

// Reads storage_change and annual_head, so year_end_balance and annual_mean_heads must come first.
void add_annual_sums(SimulationState& s) {
  const auto& y = s.year;
  auto& c = s.cell;
  add(c.annual_sum_precipitation, c.annual_sumsq_precipitation, y.annual_precipitation);
  add(c.annual_sum_runoff, c.annual_sumsq_runoff, y.annual_runoff);
  add(c.annual_sum_et, c.annual_sumsq_et, y.annual_et);
  add(c.annual_sum_storage_change, c.annual_sumsq_storage_change, y.storage_change);
  for (int k = 1; k <= kMaxSubprofiles; ++k) {
    add(c.annual_sum_percolation[k], c.annual_sumsq_percolation[k], y.annual_percolation[k]);
  }
  for (int k = 1; k <= kMaxLiners; ++k) {
    add(c.annual_sum_lateral_drainage[k], c.annual_sumsq_lateral_drainage[k],
        y.annual_lateral_drainage[k]);
    add(c.annual_sum_recirculation[k], c.annual_sumsq_recirculation[k], y.annual_recirculation[k]);
    add(c.annual_sum_head[k], c.annual_sumsq_head[k], y.annual_head[k]);
  }
  for (int l = 1; l <= kMaxLayers; ++l) {
    add(c.annual_sum_recirc_in[l], c.annual_sumsq_recirc_in[l], y.annual_recirc_in[l]);
  }
}

void monthly_layer_inflow(SimulationState& s) {
  static constexpr int month_days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const auto& ly = s.layers;
  const int year = s.calendar.years[s.calendar.year_index];
  for (int l = 1; l <= s.site.layer_count; ++l) {
    // Layers without inflow are skipped, not zeroed; their entries keep what start_run_tallies
    // set.
    if (ly.has_inflow[l] <= 0) continue;
    for (int m = 1; m <= 12; ++m) {
      const int days = month_days[m] + (m == 2 && year % 4 == 0 ? 1 : 0);
      s.year.monthly_inflow[l][m] = static_cast<float>(days) * ly.subsurface_inflow[l];
    }
  }
}

void annual_layer_inflow(SimulationState& s) {
  for (int l = 1; l <= s.site.layer_count; ++l) {
    s.year.annual_inflow_by_layer[l] =
        static_cast<float>(s.climate.days_in_year) * s.layers.subsurface_inflow[l];
  }
}

// The product is rounded to single precision before the division, so cancelling the two factors
// would change results.
void round_carried_storage_through_mm(YearTallies& y) {
  y.profile_water = y.profile_water * kMmPerInch / kMmPerInch;
  y.end_storage = y.end_storage * kMmPerInch / kMmPerInch;
  y.start_snow_water = y.start_snow_water * kMmPerInch / kMmPerInch;
  y.end_snow_water = y.end_snow_water * kMmPerInch / kMmPerInch;
}

void return_excess_to_first_segments(SimulationState& s) {
  auto& b = s.sub;
  for (int k = 2; k <= kMaxSubprofiles; ++k)
    if (b.subprofile_seg_count[k] > 0)
      s.segs.seg_water_d[b.subprofile_first_seg[k]] += b.subprofile_excess[k];
  // Cleared once moved, so that the same water is not counted in both places.
  for (int k = 2; k <= kMaxSubprofiles; ++k) b.subprofile_excess[k] = 0;
}

// The segment water must be set beforehand, in both seg_water_d and seg_water: the profile sum
// reads the first, the zone sum the second.
void start_run_tallies(SimulationState& s) {
  s.cell = CellTallies{};
  for (auto& r : s.segs.seg_recirc_in) r = 0;
  // clear_year_tallies carries these inflow tables from year to year, so they are emptied here.
  s.year.monthly_inflow = {};
  s.year.annual_inflow_by_layer = {};

  auto& y = s.year;
  y.profile_water = 0;
  for (int i = 1; i <= s.segs.seg_count; ++i)
    y.profile_water = static_cast<float>(y.profile_water + s.segs.seg_water_d[i]);
  float zone = 0;
  for (int i = 1; i <= kZoneSegments; ++i) zone += s.segs.seg_water[i];
  s.cell.max_evap_zone_water = zone / s.site.evap_zone_depth;
  // Both extremes start from the same value, and evap_zone_floor then widens them day by day.
  s.cell.min_evap_zone_water = s.cell.max_evap_zone_water;
  s.calendar.month_index = 0;
  s.calendar.day_of_year = 1;
}

// Starts from a fresh object, so a field added to YearTallies is cleared each year unless it is
// copied here.
void clear_year_tallies(YearTallies& y) {
  YearTallies fresh;
  fresh.profile_water = y.profile_water;
  fresh.start_snow_water = y.start_snow_water;
  fresh.end_storage = y.end_storage;
  fresh.end_snow_water = y.end_snow_water;
  fresh.annual_inflow = y.annual_inflow;
  fresh.monthly_inflow = y.monthly_inflow;
  fresh.annual_inflow_by_layer = y.annual_inflow_by_layer;
  y = fresh;
}

void BalanceWatch::record(const SimulationState& s) {
  const auto& y = s.year;
  const bool reported_year = s.site.moisture_option >= 2;
  if (reported_year) ++cell_years;
  // Written as a negation so that a NaN is turned away along with 0, before the division. Such a
  // reported year still counts in cell_years.
  if (!(y.annual_precipitation > 0)) return;
  const float ratio = std::fabs(y.annual_balance) / y.annual_precipitation;
  Worst& w = reported_year ? reported : warm_up;
  // On a tie the earlier year stays. A balance of -0.02 on 40 of precipitation gives 0.0005, and
  // the stored balance keeps its sign.
  if (ratio > w.ratio)
    w = Worst{ratio, y.annual_balance, s.site.cell_number, s.climate.climate_year,
              s.calendar.record_number()};
}

}  // namespace lysim
