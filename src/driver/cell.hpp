#pragma once
// The simulation of one cell: its warm-up year and its reported years, day by
// day in the fixed order of the water balance.

#include "layout/layout.hpp"
#include "output/cell_output.hpp"
#include "state/run_parameters.hpp"
#include "state/simulation_state.hpp"

namespace lysim {

struct ClimateData;  // the weather of a station (input/climate.hpp)

// Largest annual water budget error met, as a share of the year's
// precipitation (|annual_balance| / annual_precipitation), with where it was
// met. Kept apart for the warm-up years and the reported years.
struct BalanceWatch {
  struct Worst {
    float ratio = 0;    // |balance| / precipitation
    float balance = 0;  // inches
    int cell_number = 0;
    int year = 0;    // climate year
    int record = 0;  // the cell's record number in the design file
  };
  Worst reported, warm_up;
  long long cell_years = 0;  // reported years seen
  void record(const SimulationState& s);
};

// One cell, from its record to its final storage: set-up, warm-up year,
// reported run and cell end, with the weather `weather` (the run's climate
// source gives each cell its own). `s.run` and `s.calendar.cell_ordinal`
// must be set; the cell's outputs are appended to `out` (the notes of its
// processes too: s.notes points there).
// Without `report`, the cell writes nothing to the detailed report and its
// daily, monthly, peak and final storage sections are not formatted; its
// grid series, annual totals and console lines are those of a full run.
void simulate_cell(SimulationState& s, const ClimateData& weather, layout::LineSource& design,
                   CellOutput& out, BalanceWatch* watch = nullptr, bool report = true);

// One numbered cell as the run shows it: its "maille" console line, the
// cell, and the blank line after it, all in `out`. `record`: the number of
// the cell's record in the design file, when the run's cells are chosen
// records (0: the cell's place).
void simulate_numbered_cell(SimulationState& s, int cell, const ClimateData& weather,
                            layout::LineSource& design, CellOutput& out, BalanceWatch* watch,
                            bool report = true, int record = 0);

// Adds a cell's watch to the run's, as if the cell's years had been recorded
// in the run's watch after those of the cells before it.
void merge_balance_watch(BalanceWatch& run, const BalanceWatch& cell);

// ---- steps of the day, month, year and cell, in their own functions so that
// each can be checked alone ----

// Month bookkeeping at the start of a day: a new month moves the month index
// on; `month_of_day` is MONTH(day_of_year, leap_flag).
void advance_calendar(Calendar& c, int month_of_day);

// Storage changes of the drainage time steps too small to matter in the top
// 19 segments (inches) are set to exactly 0, so that rounding noise does not
// carry from day to day.
void zero_small_changes(Segments& g);

// After the first subprofile has drained: keeps the water of the evaporative
// zone at or above wilting point (the refill is taken off the day's
// evapotranspiration) and sets evap_zone_water (volumetric) with its extremes.
void evap_zone_floor(SimulationState& s);

// Water the top segment could not take in (inches): to runoff, the rest to
// the snow cover or kept at the surface for the next day.
void route_surface_excess(SimulationState& s);

// Drains subprofiles 2 to 6, each taking the percolation of the
// one above plus what it could not take in the day before, down to the first
// subprofile the cell does not have. `drain(k)` drains subprofile k (DRAIN
// with the subprofile's bounds); a template so the day loop calls it
// directly.
template <class DrainSubprofile>
void drain_deeper_subprofiles(SimulationState& s, DrainSubprofile&& drain);

// Tallies of subprofile k (1..5) after it has drained (inches): the head on
// its liner, the share of its lateral drainage recirculated, and the lateral
// drainage and percolation by month and year with their daily peaks.
void tally_subprofile(SimulationState& s, int k);

// At a month end: mean and standard deviation of the daily heads (inches) on
// the liners of subprofiles 1 to 5 over the month just ended.
void month_end_head_statistics(SimulationState& s);

// At the year end: water stored in the profile and the snow at the end of the
// year, its change over the year and the year's water balance (inches).
void year_end_balance(SimulationState& s);

// Year end of a reported year: the tallies for the averages, the monthly and
// annual report sections as the switches ask, and the carried storage as the
// annual section leaves it. Without `report` the monthly section is skipped
// (the annual section still writes the annual totals file line).
void year_end_tallies_and_reports(SimulationState& s, CellOutput& out, bool report = true);

// Multi-year sums of the monthly values (inches) for the averages, every
// reported year of a run with the summary on.
void add_monthly_sums(SimulationState& s);
// Annual mean of the monthly mean liner heads (inches), liners 1 to 5.
void annual_mean_heads(YearTallies& y);
// Multi-year sums of the annual totals and heads (inches) for the averages.
void add_annual_sums(SimulationState& s);
// Subsurface inflow into each layer by month of the year and over the year
// (inches), as the monthly and annual report sections print it; the averages
// print those of the last year that had a monthly section.
void monthly_layer_inflow(SimulationState& s);
void annual_layer_inflow(SimulationState& s);
// The storage and snow water carried into the next year, rounded through
// millimetres (x * 25.4 / 25.4 in single precision) as a metric report with
// an annual section always has: the rounding can move the last bit, and the
// next year's storage change starts from these values.
void round_carried_storage_through_mm(YearTallies& y);

// At the cell end: the water deeper subprofiles could not take in (inches)
// goes into their first segment, so the final storage holds it.
void return_excess_to_first_segments(SimulationState& s);

// Clears the run's tallies and peaks and sets the profile's starting storage
// and evaporative-zone extremes (at the cell start and again when the
// reported run starts after the warm-up year); clears the year's tallies at
// the year start, keeping the storage carried in.
void start_run_tallies(SimulationState& s);
void clear_year_tallies(YearTallies& y);

// ---- template definitions ----

template <class DrainSubprofile>
void drain_deeper_subprofiles(SimulationState& s, DrainSubprofile&& drain) {
  auto& b = s.sub;
  for (int k = 2; k <= kMaxSubprofiles; ++k) {
    b.subprofile_inflow[k] = static_cast<float>(b.percolation[k - 1] + b.subprofile_excess[k]);
    if (b.subprofile_seg_count[k] == 0) return;
    b.subprofile_excess[k] = 0;
    drain(k);
    if (k <= kMaxLiners) {
      if (b.liner_head[k] > s.cell.peak_head[k])
        s.cell.peak_head[k] = static_cast<float>(b.liner_head[k]);
      for (int i = b.subprofile_first_seg[k]; i <= b.subprofile_drain_seg[k]; ++i)
        s.segs.seg_water[i] = static_cast<float>(s.segs.seg_water_d[i]);
      tally_subprofile(s, k);
    } else {
      // The sixth subprofile has no liner below it: only its percolation out
      // of the bottom of the profile is tallied.
      for (int i = b.subprofile_first_seg[6]; i <= s.segs.seg_count; ++i)
        s.segs.seg_water[i] = static_cast<float>(s.segs.seg_water_d[i]);
      if (b.percolation[6] > s.cell.peak_percolation[6])
        s.cell.peak_percolation[6] = static_cast<float>(b.percolation[6]);
      const int mi = s.calendar.month_index;
      s.year.monthly_percolation[6][mi] =
          static_cast<float>(s.year.monthly_percolation[6][mi] + b.percolation[6]);
      s.year.annual_percolation[6] =
          static_cast<float>(s.year.annual_percolation[6] + b.percolation[6]);
    }
  }
}

}  // namespace lysim
