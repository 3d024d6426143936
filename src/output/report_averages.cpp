// Detailed report, cell end: average monthly values and average annual
// totals over the reported run, each with its standard deviations, followed
// by the cell's two summary lines of the annual totals file.
#include <string>

#include "output/output.hpp"
#include "output/report_common.hpp"
#include "state/units.hpp"

namespace lysim {
namespace {

using output::AnnualStats;
using output::bottom_layer;
using output::drain_layer;
using output::english;
using output::first_layer_of;
using output::head_layer;
using output::is_liner;
using output::subprofile_exists;

using output::mean_sd;

// Monthly figures over the run; one instance holds the means and a second the standard deviations.
// Indices count from 1: the month comes last, preceded by the subprofile, or by the layer for
// recirc_in. Percolation has six rows but drainage, recirculation and head have five, so loops
// over them need different bounds.
struct MonthlyStats {
  Table<float, 12> precipitation, runoff, et;
  Table2<float, 6, 12> percolation;
  Table2<float, 5, 12> lateral_drainage, recirculation, head;
  Table2<float, 20, 12> recirc_in;
};

// Turns the sums and sums of squares gathered in s.cell into a mean and a deviation per calendar
// month. The state is left as it is and the results stay in inches; a metric report needs
// monthly_to_metric afterwards.
void monthly_stats(const SimulationState& s, MonthlyStats& mean, MonthlyStats& sd) {
  const auto& c = s.cell;
  // The monthly figures are taken over the full run. The annual ones in annual_stats leave out
  // average_skip_years, so with skipped years the twelve monthly means need not add up to the
  // annual mean.
  const int n = s.run->year_count;
  for (int m = 1; m <= 12; ++m) {
    mean_sd(c.monthly_sum_precipitation[m], c.monthly_sumsq_precipitation[m], n,
            mean.precipitation[m], sd.precipitation[m]);
    mean_sd(c.monthly_sum_runoff[m], c.monthly_sumsq_runoff[m], n, mean.runoff[m], sd.runoff[m]);
    mean_sd(c.monthly_sum_et[m], c.monthly_sumsq_et[m], n, mean.et[m], sd.et[m]);
    for (int k = 1; k <= 6; ++k) {
      mean_sd(c.monthly_sum_percolation[k][m], c.monthly_sumsq_percolation[k][m], n,
              mean.percolation[k][m], sd.percolation[k][m]);
    }
    for (int k = 1; k <= 5; ++k) {
      mean_sd(c.monthly_sum_lateral_drainage[k][m], c.monthly_sumsq_lateral_drainage[k][m], n,
              mean.lateral_drainage[k][m], sd.lateral_drainage[k][m]);
      mean_sd(c.monthly_sum_recirculation[k][m], c.monthly_sumsq_recirculation[k][m], n,
              mean.recirculation[k][m], sd.recirculation[k][m]);
      mean_sd(c.monthly_sum_head[k][m], c.monthly_sumsq_head[k][m], n, mean.head[k][m],
              sd.head[k][m]);
    }
    // Water recirculated into the soil is kept by receiving layer, not by subprofile, hence the
    // bound of 20.
    for (int l = 1; l <= 20; ++l) {
      mean_sd(c.monthly_sum_recirc_in[l][m], c.monthly_sumsq_recirc_in[l][m], n,
              mean.recirc_in[l][m], sd.recirc_in[l][m]);
    }
  }
}

// Converts in place, so it must be called once per table; a second call would scale again. It
// serves means and deviations alike because a deviation scales by the same factor as its mean: 2
// in with a deviation of 0.5 in becomes 50.8 mm with 12.7 mm.
void monthly_to_metric(MonthlyStats& t) {
  for (int m = 1; m <= 12; ++m) {
    t.precipitation[m] *= kMmPerInch;
    t.runoff[m] *= kMmPerInch;
    t.et[m] *= kMmPerInch;
    for (int k = 1; k <= 6; ++k) t.percolation[k][m] *= kMmPerInch;
    for (int k = 1; k <= 5; ++k) {
      t.lateral_drainage[k][m] *= kMmPerInch;
      t.recirculation[k][m] *= kMmPerInch;
      // Heads go to centimetres, matching the HEADS (CM) title of the metric head table, while the
      // water depths go to millimetres.
      t.head[k][m] *= kCmPerInch;
    }
    for (int l = 1; l <= 20; ++l) t.recirc_in[l][m] *= kMmPerInch;
  }
}

// Annual counterpart of monthly_stats, still in inches. It differs in its number of years and in
// also covering the change of storage, which has no monthly figures here.
void annual_stats(const SimulationState& s, AnnualStats& mean, AnnualStats& sd) {
  const auto& c = s.cell;
  // Averaged years (the first average_skip_years are left out); with one
  // averaged year, or a one-year run, the deviations are 0.
  const int n = s.run->year_count - s.run->average_skip_years;
  // Captures n so that the calls below share one count of years: a run of 30 with 5 skipped gives
  // n = 25. The sums must have left out the same years, or the means would be wrong.
  auto stat = [n](float sum, float sumsq, float& m, float& d) { mean_sd(sum, sumsq, n, m, d); };
  stat(c.annual_sum_precipitation, c.annual_sumsq_precipitation, mean.precipitation,
       sd.precipitation);
  stat(c.annual_sum_runoff, c.annual_sumsq_runoff, mean.runoff, sd.runoff);
  stat(c.annual_sum_et, c.annual_sumsq_et, mean.et, sd.et);
  stat(c.annual_sum_storage_change, c.annual_sumsq_storage_change, mean.storage_change,
       sd.storage_change);
  for (int k = 1; k <= 6; ++k) {
    stat(c.annual_sum_percolation[k], c.annual_sumsq_percolation[k], mean.percolation[k],
         sd.percolation[k]);
  }
  for (int k = 1; k <= 5; ++k) {
    stat(c.annual_sum_lateral_drainage[k], c.annual_sumsq_lateral_drainage[k],
         mean.lateral_drainage[k], sd.lateral_drainage[k]);
    stat(c.annual_sum_recirculation[k], c.annual_sumsq_recirculation[k], mean.recirculation[k],
         sd.recirculation[k]);
    stat(c.annual_sum_head[k], c.annual_sumsq_head[k], mean.head[k], sd.head[k]);
  }
  for (int l = 1; l <= 20; ++l) {
    stat(c.annual_sum_recirc_in[l], c.annual_sumsq_recirc_in[l], mean.recirc_in[l],
         sd.recirc_in[l]);
  }
}

// Works in place like monthly_to_metric, with the same rule of one call per table.
void annual_to_metric(AnnualStats& t) {
  t.precipitation *= kMmPerInch;
  t.runoff *= kMmPerInch;
  t.et *= kMmPerInch;
  t.storage_change *= kMmPerInch;
  for (int k = 1; k <= 6; ++k) t.percolation[k] *= kMmPerInch;
  for (int k = 1; k <= 5; ++k) {
    t.lateral_drainage[k] *= kMmPerInch;
    t.recirculation[k] *= kMmPerInch;
    // Here the head becomes millimetres, not centimetres as in the monthly table, because the
    // annual table has a single depth column headed MM.
    t.head[k] *= kMmPerInch;
  }
  for (int l = 1; l <= 20; ++l) t.recirc_in[l] *= kMmPerInch;
}

// The annual means and deviations in the report's units.
void annual_stats_in_units(const SimulationState& s, AnnualStats& mean, AnnualStats& sd) {
  // The statistics come first, in inches, and are scaled afterwards, so the stored sums need no
  // metric form. In an English run they are returned unchanged.
  annual_stats(s, mean, sd);
  if (!english(s)) {
    annual_to_metric(mean);
    annual_to_metric(sd);
  }
}

// Writes the monthly table to the report. mean and sd must already be in the report's units, since
// nothing here converts them; the subsurface inflow is the exception, as it is read straight from
// the state in inches. The rows run down the profile by subprofile, followed by the heads in a
// table of their own.
void monthly_section(const SimulationState& s, const MonthlyStats& mean, const MonthlyStats& sd,
                     CellOutput& sink) {
  // The layouts are static, so they are built on the first call and shared by later cells.
  static const layout::Layout opening{"(1X,3(/),1X,79('*'))"};
  static const layout::Layout title_english{
      "(1X/10X,'AVERAGE MONTHLY VALUES IN INCHES FOR YEARS',I5,' THROUGH',I5/1X,79('-'))"};
  static const layout::Layout title_metric{
      "(1X/13X,'AVERAGE MONTHLY VALUES (MM) FOR YEARS',I5,' THROUGH',I5/1X,79('-'))"};
  static const layout::Layout columns{
      "(1X/26X,'JAN/JUL  FEB/AUG  MAR/SEP  ','APR/OCT  MAY/NOV  JUN/DEC'/24X,6('  -------'))"};
  // A whole table of twelve months is passed for one layout: the part before the last slash prints
  // January to June, the part after it July to December, as the JAN/JUL column heads announce.
  static const layout::Layout precipitation{
      "('   PRECIPITATION'/3X,13('-')/4X,' TOTALS',13X,1X,F7.2,5(2X,F7.2)/23X,6(2X,F7.2))"};
  static const layout::Layout precipitation_sd{
      "(1X/4X,' STD. DEVIATIONS',5X,F7.2,5(2X,F7.2)/23X,6(2X,F7.2))"};
  static const layout::Layout runoff{
      "(1X/'   RUNOFF'/3X,6('-')/4X,' TOTALS',13X,6(1X,F8.3)/24X,6(1X,F8.3))"};
  static const layout::Layout et{
      "(1X/'   EVAPOTRANSPIRATION'/3X,18('-')/4X,' TOTALS',13X,6(1X,F8.3)/24X,6(1X,F8.3))"};
  // Shared by runoff and evapotranspiration, whose totals also have three decimals.
  static const layout::Layout depth_sd{"(1X/4X,' STD. DEVIATIONS',4X,6(1X,F8.3)/24X,6(1X,F8.3))"};
  // Shared by the rows tied to a layer and by the heads. Its F9.4 fields match those of the totals
  // above them, so the columns line up.
  static const layout::Layout layer_sd{"(1X/4X,' STD. DEVIATIONS',5X,6F9.4/25X,6F9.4)"};
  static const layout::Layout inflow{
      "(1X/'   SUBSURFACE INFLOW INTO',' LAYER',I3/3X,31('-')/4X,' TOTALS',14X,6F9.4/25X,6F9.4)"};
  static const layout::Layout recirc_into{
      "(1X/'   LATERAL DRAINAGE RECIRCULATED INTO',' LAYER',I3/3X,43('-')/4X,' TOTALS',14X,6F9.4/"
      "25X,6F9.4)"};
  static const layout::Layout drain_collected{
      "(1X/'   LATERAL DRAINAGE COLLECTED FROM',' LAYER',I3/3X,40('-')/4X,' TOTALS',14X,6F9.4/25X,"
      "6F9.4)"};
  static const layout::Layout recirc_from{
      "(1X/'   LATERAL DRAINAGE RECIRCULATED FROM',' LAYER',I3/3X,43('-')/4X,' TOTALS',14X,6F9.4/"
      "25X,6F9.4)"};
  static const layout::Layout percolation{
      "(1X/'   PERCOLATION/LEAKAGE THROUGH',' LAYER',I3/3X,36('-')/4X,' TOTALS',14X,6F9.4/25X,"
      "6F9.4)"};
  static const layout::Layout heads_english{
      "(1X//1X,79('-')/16X,'AVERAGES OF MONTHLY AVERAGED DAILY ','HEADS (INCHES)'/1X,79('-')/)"};
  static const layout::Layout heads_metric{
      "(1X//1X,79('-')/18X,'AVERAGES OF MONTHLY AVERAGED DAILY ','HEADS (CM)'/1X,79('-')/)"};
  static const layout::Layout head{
      "(1X/'   DAILY AVERAGE HEAD ON TOP OF',' LAYER',I3/3X,37('-')/4X,' AVERAGES',12X,6F9.4/25X,"
      "6F9.4)"};
  static const layout::Layout closing{"(1X/1X,79('*'),4(/),1X,79('*'))"};

  std::string& out = sink.report;
  const auto& ly = s.layers;
  const bool en = english(s);
  // Calendar years are stored from index 1, so a run of 30 years takes entries 1 and 30 for the
  // title.
  const int first_year = s.calendar.years[1];
  const int last_year = s.calendar.years[s.run->year_count];

  layout::write(out, opening);
  layout::write(out, en ? title_english : title_metric, first_year, last_year);
  layout::write(out, columns);
  layout::write(out, precipitation, mean.precipitation);
  layout::write(out, precipitation_sd, sd.precipitation);
  layout::write(out, runoff, mean.runoff);
  layout::write(out, depth_sd, sd.runoff);
  layout::write(out, et, mean.et);
  layout::write(out, depth_sd, sd.et);

  for (int k = 1; k <= kMaxSubprofiles; ++k) {
    // Passes over a missing subprofile without ending the loop, so a later one would still be
    // printed.
    if (!subprofile_exists(s, k)) continue;
    for (int l = first_layer_of(s, k); l <= bottom_layer(s, k); ++l) {
      if (ly.has_inflow[l] > 0) {
        // The last year's inflow: it is the same every year of the run.
        const Table<float, 12> v =
            en ? s.year.monthly_inflow[l] : output::scaled(s.year.monthly_inflow[l], kMmPerInch);
        layout::write(out, inflow, l, v);
      }
      // A receiving layer gets its own pair of rows, whichever subprofile the water was drained
      // from; the matching loss appears below under the drain layer.
      if (ly.receives_recirc[l] > 0) {
        layout::write(out, recirc_into, l, mean.recirc_in[l]);
        layout::write(out, layer_sd, sd.recirc_in[l]);
      }
    }
    const int D = drain_layer(s, k);
    // The drainage tables have one row fewer than the percolation table, so k is checked before it
    // is used as their index. A drain layer of 0 or less means that the subprofile has no drainage
    // to report.
    if (k <= kMaxLiners && D > 0) {
      layout::write(out, drain_collected, D, mean.lateral_drainage[k]);
      layout::write(out, layer_sd, sd.lateral_drainage[k]);
      // The target is looked up by layer number D, whereas the amounts are stored by subprofile k.
      if (ly.recirc_target_layer[D] > 0) {
        layout::write(out, recirc_from, D, mean.recirculation[k]);
        layout::write(out, layer_sd, sd.recirculation[k]);
      }
    }
    // Percolation is printed for each existing subprofile, with or without a drain or a liner, and
    // is labelled with its bottom layer.
    layout::write(out, percolation, bottom_layer(s, k), mean.percolation[k]);
    layout::write(out, layer_sd, sd.percolation[k]);
  }

  // The head table hangs on subprofile 1: if its bottom layer is no liner, neither the title nor
  // any head is written.
  if (subprofile_exists(s, 1) && is_liner(s, bottom_layer(s, 1))) {
    layout::write(out, en ? heads_english : heads_metric);
    for (int k = 1; k <= kMaxLiners; ++k) {
      // Within the table, a subprofile that does not end in a liner is passed over, as it has no
      // head to show.
      if (!subprofile_exists(s, k) || !is_liner(s, bottom_layer(s, k))) continue;
      layout::write(out, head, head_layer(s, k), mean.head[k]);
      layout::write(out, layer_sd, sd.head[k]);
    }
  }
  // This layout ends with a second line of asterisks after the gap. It serves as the top border of
  // the annual section, which writes none itself, so annual_section has to follow directly.
  layout::write(out, closing);
}

// Writes the annual table: depth, deviation, volume and share of precipitation for each
// water-balance term. It expects mean and sd in the report's units, as monthly_section does, and
// visits subprofiles and layers in the same order.
void annual_section(const SimulationState& s, const AnnualStats& mean, const AnnualStats& sd,
                    CellOutput& sink) {
  // The title layout also holds the precipitation row, so both are written by one call and its
  // arguments must follow the order years, depth, deviation, volume, percent.
  static const layout::Layout title_english{
      "(1X/6X,'AVERAGE ANNUAL TOTALS & (STD. DEVIATIONS) FOR',' YEARS',I5,' THROUGH',I5/1X,"
      "79('-')/37X,' INCHES ',10X,' CU. FEET ',6X,'PERCENT'/32X,19('-'),3X,13('-'),3X,9('-')/2X,"
      "'PRECIPITATION',15X,F8.2,4X,'(',F8.3,')',2X,F11.1,3X,F8.2)"};
  static const layout::Layout title_metric{
      "(1X/6X,'AVERAGE ANNUAL TOTALS & (STD. DEVIATIONS) FOR',' YEARS',I5,' THROUGH',I5/1X,"
      "79('-')/37X,'   MM   ',11X,'CU. METERS',5X,'PERCENT'/31X,20('-'),5X,11('-'),3X,9('-')/2X,"
      "'PRECIPITATION',15X,F8.2,4X,'(',F8.3,')',2X,F11.1,3X,F8.2)"};
  static const layout::Layout runoff{"(1X/2X,'RUNOFF',23X,F8.3,3X,'(',F8.4,')',3X,F11.2,3X,F8.3)"};
  static const layout::Layout et{
      "(1X/2X,'EVAPOTRANSPIRATION',11X,F8.3,3X,'(',F8.4,')',3X,F11.2,3X,F8.3)"};
  // Inflow has no deviation, and 14 blanks stand in its place: 1 blank, 2 brackets, 9 digits and 2
  // blanks in the recirculation row add up to the same 14, which keeps the volumes aligned.
  static const layout::Layout inflow{
      "(1X/2X,'SUBSURFACE INFLOW INTO',6X,F11.5,14X,F12.3,1X,F10.5/4X,'LAYER',I3)"};
  // The layer number stands on the second line of the row, after the figures, so it is passed last
  // here; the monthly layouts take it first.
  static const layout::Layout recirc_into{
      "(1X/2X,'DRAINAGE RECIRCULATED',7X,F11.5,1X,'(',F9.5,')',2X,F12.3,1X,F10.5/4X,'INTO "
      "LAYER',I3)"};
  static const layout::Layout drain_collected{
      "(1X/2X,'LATERAL DRAINAGE COLLECTED',2X,F11.5,1X,'(',F9.5,')',2X,F12.3,1X,F10.5/4X,'FROM "
      "LAYER',I3)"};
  static const layout::Layout recirc_from{
      "(1X/2X,'DRAINAGE RECIRCULATED',7X,F11.5,1X,'(',F9.5,')',2X,F12.3,1X,F10.5/4X,'FROM "
      "LAYER',I3)"};
  static const layout::Layout percolation{
      "(1X/2X,'PERCOLATION/LEAKAGE THROUGH',1X,F11.5,1X,'(',F9.5,')',2X,F12.3,2X,F10.5/4X,"
      "'LAYER',I3)"};
  static const layout::Layout head{
      "(1X/2X,'AVERAGE HEAD ON TOP    ',3X,F11.3,1X,'(',F9.3,')'/4X,'OF LAYER',I3)"};
  static const layout::Layout storage{
      "(1X/2X,'CHANGE IN WATER STORAGE',5X,F9.3,3X,'(',F8.4,')',3X,F11.2,3X,F8.3)"};
  static const layout::Layout closing{"(1X/1X,79('*'),3(/))"};

  std::string& out = sink.report;
  const auto& ly = s.layers;
  // The reference for the percentages. Depths compared with it must be in the same units: 200 mm
  // of runoff against 800 mm of precipitation is 25 percent.
  const float P = mean.precipitation;
  auto vol = [&](float x) { return output::volume(s, x); };
  auto pct = [&](float x) { return output::percent(x, P); };

  layout::write(out, english(s) ? title_english : title_metric, s.calendar.years[1],
                s.calendar.years[s.run->year_count], P, sd.precipitation, vol(P), 100.0f);
  layout::write(out, runoff, mean.runoff, sd.runoff, vol(mean.runoff), pct(mean.runoff));
  layout::write(out, et, mean.et, sd.et, vol(mean.et), pct(mean.et));

  for (int k = 1; k <= kMaxSubprofiles; ++k) {
    if (!subprofile_exists(s, k)) continue;
    for (int l = first_layer_of(s, k); l <= bottom_layer(s, k); ++l) {
      if (ly.has_inflow[l] > 0) {
        // Taken from the state in inches, so it is converted here before vol and pct use it; the
        // means used elsewhere in this section arrive converted.
        const float x = output::depth_out(s, s.year.annual_inflow_by_layer[l]);
        layout::write(out, inflow, x, vol(x), pct(x), l);
      }
      if (ly.receives_recirc[l] > 0) {
        const float x = mean.recirc_in[l];
        layout::write(out, recirc_into, x, sd.recirc_in[l], vol(x), pct(x), l);
      }
    }
    const int D = drain_layer(s, k);
    if (k <= kMaxLiners && D > 0) {
      const float x = mean.lateral_drainage[k];
      layout::write(out, drain_collected, x, sd.lateral_drainage[k], vol(x), pct(x), D);
      if (ly.recirc_target_layer[D] > 0) {
        const float r = mean.recirculation[k];
        layout::write(out, recirc_from, r, sd.recirculation[k], vol(r), pct(r), D);
      }
    }
    const float x = mean.percolation[k];
    layout::write(out, percolation, x, sd.percolation[k], vol(x), pct(x), bottom_layer(s, k));
    // The bound on k protects the head table, which has no row for a sixth subprofile.
    if (k <= kMaxLiners && is_liner(s, bottom_layer(s, k))) {
      // A head is a water level and not an amount that left or entered the profile, so it gets no
      // volume or percentage.
      layout::write(out, head, mean.head[k], sd.head[k], head_layer(s, k));
    }
  }

  const float dS = mean.storage_change;
  layout::write(out, storage, dS, sd.storage_change, vol(dS), pct(dS));
  layout::write(out, closing);
}

}  // namespace

// Cell end of a reported run. Both sets of statistics are computed and brought to the report's
// units before any text is written. The monthly section goes out before the annual one, whose top
// border it supplies, and the same annual values then feed the summary lines of the annual totals
// file.
void OUTAV(const SimulationState& s, CellOutput& out) {
  MonthlyStats monthly_mean, monthly_sd;
  monthly_stats(s, monthly_mean, monthly_sd);
  if (!english(s)) {
    monthly_to_metric(monthly_mean);
    monthly_to_metric(monthly_sd);
  }
  AnnualStats annual_mean, annual_sd;
  annual_stats_in_units(s, annual_mean, annual_sd);

  monthly_section(s, monthly_mean, monthly_sd, out);
  annual_section(s, annual_mean, annual_sd, out);
  output::annual_file_summary_lines(s, annual_mean, annual_sd, out);
}

// Uses the same annual path as OUTAV, so the summary lines agree whether or not a cell has a
// report. The monthly statistics are left out because those lines do not use them, and the report
// text is not touched.
void annual_file_averages(const SimulationState& s, CellOutput& out) {
  AnnualStats annual_mean, annual_sd;
  annual_stats_in_units(s, annual_mean, annual_sd);
  output::annual_file_summary_lines(s, annual_mean, annual_sd, out);
}

}  // namespace lysim
