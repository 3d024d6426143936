// The cell driver: the cell, warm-up year, year and day loops. The
// order of the calls below is the order of the water balance; every process
// reads and writes the cell's state.
#include "driver/cell.hpp"

#include "driver/cell_checks.hpp"
#include "input/climate.hpp"
#include "input/design_record.hpp"
#include "output/output.hpp"
#include "output/report_common.hpp"
#include "setup/setup.hpp"
#include "subsurface/subsurface.hpp"
#include "surface/surface.hpp"

namespace lysim {

namespace {

// The snow water at the start of the year is held both with the site values
// (where the snow set-up writes it) and with the year's balance terms; the
// two are kept equal.
void set_start_snow_water(SimulationState& s, float v) {
  s.site.start_snow_water = v;
  s.year.start_snow_water = v;
}

// The reported run starts from the layer water found by SETUPS (a membrane
// keeps its 0), and again with the first year of each climate file: the next
// line to read is the first after the four header lines (the headers were
// read at the cell start and have not changed).
void start_reported_run(SimulationState& s) {
  Layers& ly = s.layers;
  for (int l = 1; l <= s.site.layer_count; ++l) {
    if (ly.layer_type[l] != kGeomembrane) {
      ly.initial_water[l] = ly.layer_start_water[l] / ly.thickness[l];
    }
  }
  s.climate_pos.precip_line = 5;
  s.climate_pos.temperature_line = 5;
  s.climate_pos.solar_line = 5;
}

// Starts a run of the cell, and again the reported run after a warm-up year:
// snow start values, the
// drainage time steps or the start-of-run layer water, the input echo of the
// reported run, and the clears of the run's tallies.
void enter_run(SimulationState& s, CellOutput& out, bool report) {
  SNOCOEF(s);
  auto& x = s.sub.subprofile_excess;
  SETUPS(s, s.layers.layer_start_water, s.segs.seg_change_d, s.segs.seg_prev_change_d, x[2], x[3],
         x[4], x[5], x[6]);
  if (s.site.moisture_option >= 2) {
    start_reported_run(s);
    if (report) OUTDAT(s, out);
  }
  start_run_tallies(s);
}

// The end of the warm-up year: the moisture and snow at its end become the
// start of the reported run, each segment's water with half the storage
// change of the last drainage time step added.
void finish_warm_up(SimulationState& s) {
  s.site.moisture_option += 2;
  auto& g = s.segs;
  for (int i = 1; i <= g.seg_count; ++i) {
    g.seg_water_d[i] += g.seg_change_copy_d[i] / 2;
    g.seg_water[i] = static_cast<float>(g.seg_water_d[i]);
    g.seg_change_copy_d[i] = 0;
    g.seg_change_d[i] = 0;
    g.seg_prev_change_d[i] = 0;
  }
}

void copy_segment_water(SimulationState& s, int first, int last) {
  for (int i = first; i <= last; ++i)
    s.segs.seg_water[i] = static_cast<float>(s.segs.seg_water_d[i]);
}

// One day of the cell: calendar, snow, runoff, evapotranspiration and crop,
// drainage of each subprofile from the top down, recirculation, the daily
// output and the month-end head statistics.
void simulate_day(SimulationState& s, CellOutput& out, int& daily_header_done,
                  int& daily_column_count, bool report) {
  auto& c = s.calendar;
  auto& d = s.day;
  auto& y = s.year;
  auto& p = s.cell;
  auto& b = s.sub;
  const int day = c.day_of_year;
  const int leap = s.climate.leap_flag;

  advance_calendar(c, MONTH(day, leap));
  const int mi = c.month_index;

  const float precip = s.climate.daily_precipitation[day];
  y.monthly_precipitation[mi] += precip;
  y.annual_precipitation += precip;
  if (precip > p.peak_precipitation) p.peak_precipitation = precip;

  FRZCHK(s);
  d.frozen_marker = s.surface.soil_frozen == 1 ? '*' : ' ';
  SNOW(s, d.precip_kind);
  if (s.surface.snow_water > p.peak_snow_water) p.peak_snow_water = s.surface.snow_water;
  d.precip_marker = d.precip_kind == 1 ? '*' : ' ';

  d.max_retention =
      s.surface.soil_frozen > 0 ? s.site.max_retention_frozen : s.site.max_retention_normal;

  RUNOFF(s);
  SOLT(s);
  EVAPOT(s);
  zero_small_changes(s.segs);
  CRPMOD(s);

  d.surface_excess = 0;
  DRAIN(s, d.infiltration_today, b.lateral_drainage[1], b.percolation[1], b.liner_head[1],
        d.surface_excess, 1, b.subprofile_first_seg[1], b.subprofile_bottom_seg[1],
        b.subprofile_first_layer[1], b.subprofile_last_layer[1]);
  if (b.liner_head[1] > p.peak_head[1]) p.peak_head[1] = static_cast<float>(b.liner_head[1]);

  evap_zone_floor(s);
  route_surface_excess(s);
  copy_segment_water(s, 1, b.subprofile_drain_seg[1]);

  y.monthly_runoff[mi] += d.runoff_today;
  y.annual_runoff += d.runoff_today;
  if (d.runoff_today > p.peak_runoff) p.peak_runoff = d.runoff_today;
  d.et_today -= d.wp_refill;
  y.monthly_et[mi] += d.et_today;
  y.annual_et += d.et_today;

  tally_subprofile(s, 1);
  drain_deeper_subprofiles(s, [&s](int k) {
    auto& q = s.sub;
    DRAIN(s, q.subprofile_inflow[k], q.lateral_drainage[k], q.percolation[k], q.liner_head[k],
          q.subprofile_excess[k], k, q.subprofile_first_seg[k], q.subprofile_bottom_seg[k],
          q.subprofile_first_layer[k], q.subprofile_last_layer[k]);
  });

  RECIRC(s, c.month_index);

  if (s.run->daily_output_switch == 1 && s.site.moisture_option >= 2) {
    if (report) {
      OUTDAY(s, s.report_work, s.series, out, d.evap_zone_water, daily_header_done, d.precip_marker,
             d.frozen_marker, daily_column_count);
    } else if (!output::english(s)) {
      // The grid series of a metric run, without the daily report.
      output::series_day(s, s.series, out);
    }
  }

  // Month end: the last day of the year, or a next day in another month.
  bool month_end = day == s.climate.days_in_year;
  if (!month_end) {
    c.month = MONTH(day + 1, leap);
    month_end = c.month != c.current_month;
  }
  if (month_end) month_end_head_statistics(s);
  check_day_finite(s);  // a NaN or infinity stops the run before it reaches a file
}

// Year end: the water balance, the balance watch, the year's tallies and
// report sections, and the storage carried into the next year; the warm-up
// transition is the caller's.
void end_year(SimulationState& s, CellOutput& out, BalanceWatch* watch, bool report) {
  year_end_balance(s);
  if (watch) watch->record(s);
  if (s.site.moisture_option >= 2) {
    if (s.run->collect_map_values) map_values_year(s, out.maps);
    year_end_tallies_and_reports(s, out, report);
  }
  s.year.profile_water = s.year.end_storage;
  set_start_snow_water(s, s.year.end_snow_water);
}

}  // namespace

// ---- cell and run ----

// The year's tallies for the averages and the layer inflows, then the monthly
// and annual sections of the report; a cell without a report writes only its
// line of the annual totals file.
void year_end_tallies_and_reports(SimulationState& s, CellOutput& out, bool report) {
  const RunParameters& r = *s.run;
  const Calendar& c = s.calendar;
  const bool summary = r.summary_output_switch == 1;
  if (summary || r.monthly_output_switch == 1) {
    if (summary) add_monthly_sums(s);
    if (r.monthly_output_switch != 0) {
      monthly_layer_inflow(s);
      if (report) OUTMO(s, out);
    }
  }
  if (summary || r.annual_output_switch == 1) {
    annual_mean_heads(s.year);
    if (summary && c.year_index > r.average_skip_years) add_annual_sums(s);
    if (r.annual_output_switch != 0) {
      annual_layer_inflow(s);
      if (report) {
        OUTYR(s, out);
      } else {
        annual_file_year(s, out);
      }
      if (r.output_units != 1) round_carried_storage_through_mm(s.year);
    }
  }
}

void simulate_cell(SimulationState& s, const ClimateData& weather, layout::LineSource& design,
                   CellOutput& out, BalanceWatch* watch, bool report) {
  const RunParameters& r = *s.run;
  write_notes_to(s, out);

  // Cell start: climate headers, the record, the profile set-up.
  rewind_climate(s);
  read_climate_headers(s, weather);
  read_cell_record(s, design);
  layer_soil_characteristics(s);
  finish_cell_record(s, weather);
  setup_profile(s);

  // Kept for the daily output between its calls, for this cell only.
  int daily_header_done = 0;
  int daily_column_count = 0;

  enter_run(s, out, report);
  auto& c = s.calendar;
  for (c.year_index = 1; c.year_index <= r.year_count; ++c.year_index) {
    clear_year_tallies(s.year);
    c.days_in_month_so_far = 0;
    c.current_month = 1;
    c.month_index = 1;
    READCD(s, weather, s.climate.climate_year, s.climate.days_in_year, s.climate.leap_flag);
    c.years[c.year_index] = s.climate.climate_year;

    for (c.day_of_year = 1; c.day_of_year <= s.climate.days_in_year; ++c.day_of_year)
      simulate_day(s, out, daily_header_done, daily_column_count, report);

    end_year(s, out, watch, report);
    if (s.site.moisture_option < 2) {
      // The warm-up year is over: its end state starts the reported run,
      // which begins again at year 1 with the first climate year.
      finish_warm_up(s);
      enter_run(s, out, report);
      c.year_index = 0;
    }
  }

  // Cell end.
  rewind_climate(s);
  return_excess_to_first_segments(s);
  if (r.summary_output_switch == 1) {
    if (report) {
      OUTAV(s, out);  // also the average lines of the annual totals file
      OUTPEK(s, peak_mounds(s), out);
    } else {
      annual_file_averages(s, out);
    }
  }
  if (report) OUTSW(s, out);
  if (r.collect_map_values) map_values_cell_end(s, out.maps);
}

void simulate_numbered_cell(SimulationState& s, int cell, const ClimateData& weather,
                            layout::LineSource& design, CellOutput& out, BalanceWatch* watch,
                            bool report, int record) {
  s.calendar.cell_ordinal = cell;
  s.calendar.record = record;
  const std::string line = layout::free_format("      maille     ", {cell});
  out.console += line;
  if (line.empty() || line.back() != '\n') out.console += '\n';
  simulate_cell(s, weather, design, out, watch, report);
  out.console += '\n';
}

void merge_balance_watch(BalanceWatch& run, const BalanceWatch& cell) {
  // A later year replaces the worst only when strictly worse, in the cell as
  // in the run: the first of equal ratios stays.
  if (cell.reported.ratio > run.reported.ratio) run.reported = cell.reported;
  if (cell.warm_up.ratio > run.warm_up.ratio) run.warm_up = cell.warm_up;
  run.cell_years += cell.cell_years;
}

}  // namespace lysim
