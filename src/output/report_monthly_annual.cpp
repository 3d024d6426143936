// Detailed report, monthly and annual sections of each year of the reported
// run: monthly totals and head statistics, then the annual totals with their
// volumes, shares of the precipitation and the year's water budget.
#include <string>

#include "output/output.hpp"
#include "output/report_common.hpp"
#include "state/units.hpp"

namespace lysim {
namespace {

using output::bottom_layer;
using output::drain_layer;
using output::english;
using output::first_half;
using output::first_layer_of;
using output::head_layer;
using output::is_liner;
using output::second_half;
using output::subprofile_exists;

// The rows of the monthly section in one unit system.
struct MonthlyLayouts {
  // The members are references, so a set of rows costs no copies, but the layouts must outlive it.
  // OUTMO1 and OUTMO2 meet this by keeping theirs as function statics.
  const layout::Layout& title;
  const layout::Layout& precipitation;
  const layout::Layout& runoff;
  const layout::Layout& et;
  const layout::Layout& inflow;
  const layout::Layout& recirc_into;
  const layout::Layout& drain_collected;
  const layout::Layout& recirc_from;
  const layout::Layout& percolation;
  const layout::Layout& heads_title;
  const layout::Layout& average_head;
  const layout::Layout& head_sd;
};

// A row naming a layer: January to June, the layer, July to December.
void layer_row(std::string& out, const layout::Layout& L, int layer, const Table<float, 12>& v) {
  // The argument order mirrors the two printed lines: six values, then the layer number that opens
  // the second line, then the other six values.
  layout::write(out, L, first_half(v), layer, second_half(v));
}

// depth: 1 (inches) or 25.4 (mm); head: 1 (inches) or 2.54 (cm).
Table<float, 12> in_units(const Table<float, 12>& t, bool metric, float factor) {
  // The factor is ignored in an English report, where the table is returned as it is.
  return metric ? output::scaled(t, factor) : t;
}

// Body shared by OUTMO1 and OUTMO2. It does not look at the report's unit itself, so the metric
// flag must agree with the layouts passed in; a mismatch would print inches under a millimetre
// title or the reverse.
void monthly_section(const SimulationState& s, const MonthlyLayouts& L, bool metric,
                     CellOutput& sink) {
  static const layout::Layout columns{
      "(1X/33X,'JAN/JUL FEB/AUG MAR/SEP ','APR/OCT MAY/NOV JUN/DEC'/32X,6(' -------'))"};
  std::string& out = sink.report;
  const auto& y = s.year;
  const auto& ly = s.layers;
  // Two factors are needed because water depths are shown in millimetres but heads in centimetres.
  const float depth = kMmPerInch, head = kCmPerInch;
  const int year = s.calendar.years[s.calendar.year_index];

  layout::write(out, L.title, year);
  layout::write(out, columns);
  layout::write(out, L.precipitation, in_units(y.monthly_precipitation, metric, depth));
  layout::write(out, L.runoff, in_units(y.monthly_runoff, metric, depth));
  layout::write(out, L.et, in_units(y.monthly_et, metric, depth));

  for (int k = 1; k <= kMaxSubprofiles; ++k) {
    if (!subprofile_exists(s, k)) continue;
    // Walks the layers between the previous liner and this one: with bottoms at layers 3 and 7,
    // subprofile 2 covers layers 4 to 7. This relies on the subprofiles being numbered without
    // gaps.
    for (int l = first_layer_of(s, k); l <= bottom_layer(s, k); ++l) {
      // Inflow and recirculation are tested apart, so a layer that receives both gets two rows,
      // and one that receives neither gets none.
      if (ly.has_inflow[l] > 0) {
        layer_row(out, L.inflow, l, in_units(y.monthly_inflow[l], metric, depth));
      }
      if (ly.receives_recirc[l] > 0) {
        layer_row(out, L.recirc_into, l, in_units(y.monthly_recirc_in[l], metric, depth));
      }
    }
    const int D = drain_layer(s, k);
    // Lateral drainage is stored by subprofile but labelled with its drainage layer. Subprofile 6
    // has no entry in these tables, and the test on k keeps it out.
    if (k <= kMaxLiners && D > 0) {
      layer_row(out, L.drain_collected, D, in_units(y.monthly_lateral_drainage[k], metric, depth));
      // The recirculated part is listed only if the drainage layer sends water to some layer, so a
      // design without recirculation shows no rows of zeros.
      if (ly.recirc_target_layer[D] > 0) {
        layer_row(out, L.recirc_from, D, in_units(y.monthly_recirculation[k], metric, depth));
      }
    }
    // Written for every existing subprofile, liner or not, including the sixth.
    layer_row(out, L.percolation, bottom_layer(s, k),
              in_units(y.monthly_percolation[k], metric, depth));
  }

  // The heads block, its title included, depends on subprofile 1 ending in a liner, so a profile
  // without one does not show an empty heading.
  if (subprofile_exists(s, 1) && is_liner(s, bottom_layer(s, 1))) {
    layout::write(out, L.heads_title);
    for (int k = 1; k <= kMaxLiners; ++k) {
      // Deeper subprofiles are tested one by one, since a head is reported only on top of a liner.
      if (!subprofile_exists(s, k) || !is_liner(s, bottom_layer(s, k))) continue;
      layer_row(out, L.average_head, head_layer(s, k), in_units(y.monthly_head[k], metric, head));
      // A standard deviation scales with its variable, so it takes the same factor as the head.
      layer_row(out, L.head_sd, head_layer(s, k), in_units(y.monthly_head_sd[k], metric, head));
    }
  }
}

// ---- annual section ----

// The year's totals in the report's units: millimetres in a metric report
// (each value rounded once in single precision, heads too).
output::AnnualTotals annual_totals(const SimulationState& s) {
  const auto& y = s.year;
  const bool en = english(s);
  // Conversion happens here once for all totals. Whoever uses the result must not convert again,
  // and can pass the values straight to volume and percent.
  auto in_units = [en](float x) { return en ? x : x * kMmPerInch; };
  output::AnnualTotals t;
  t.precipitation = in_units(y.annual_precipitation);
  t.runoff = in_units(y.annual_runoff);
  t.et = in_units(y.annual_et);
  // The loops follow the sizes of the tables: recirculation by layer, percolation by subprofile,
  // and drainage, recirculation and head by liner.
  for (int l = 1; l <= kMaxLayers; ++l) t.recirc_in[l] = in_units(y.annual_recirc_in[l]);
  for (int k = 1; k <= kMaxSubprofiles; ++k) t.percolation[k] = in_units(y.annual_percolation[k]);
  for (int k = 1; k <= kMaxLiners; ++k) {
    t.lateral_drainage[k] = in_units(y.annual_lateral_drainage[k]);
    t.recirculation[k] = in_units(y.annual_recirculation[k]);
    // The annual head is in millimetres in a metric report, whereas the monthly section shows
    // heads in centimetres.
    t.head[k] = in_units(y.annual_head[k]);
  }
  t.storage_change = in_units(y.storage_change);
  t.profile_water = in_units(y.profile_water);
  t.end_storage = in_units(y.end_storage);
  t.start_snow_water = in_units(y.start_snow_water);
  t.end_snow_water = in_units(y.end_snow_water);
  // The balance is taken from the year's state and only converted; it is not recomputed from the
  // rounded totals above.
  t.balance = in_units(y.annual_balance);
  return t;
}

// Prints the year's totals, mostly as a depth, its volume over the cell and its share of the
// precipitation, and on the way writes the year's line of the annual totals file from the same
// numbers.
void annual_section(const SimulationState& s, CellOutput& sink) {
  static const layout::Layout opening{"(1X/1X,79('*'))"};
  static const layout::Layout title_english{
      "(1X/27X,'ANNUAL TOTALS FOR YEAR',I5/1X,79('-')/41X,' INCHES ',8X,' CU. FEET ',4X,'PERCENT'"
      "/41X,8('-'),8X,10('-'),4X,7('-')/3X,'PRECIPITATION',20X,F12.2,6X,F13.3,1X,F9.2)"};
  static const layout::Layout title_metric{
      "(1X/27X,'ANNUAL TOTALS FOR YEAR',I5/1X,79('-')/41X,'   MM   ',8X,'CU. METERS',4X,'PERCENT'"
      "/40X,10('-'),7X,10('-'),4X,7('-')/3X,'PRECIPITATION',20X,F12.2,6X,F13.3,1X,F9.2)"};
  static const layout::Layout runoff{"(1X/3X,'RUNOFF',27X,F13.3,5X,F13.3,1X,F9.2)"};
  static const layout::Layout et{"(1X/3X,'EVAPOTRANSPIRATION',15X,F13.3,5X,F13.3,1X,F9.2)"};
  static const layout::Layout inflow{
      "(1X/3X,'SUBSURFACE INFLOW INTO LAYER',I3,2X,F16.6,2X,F13.3,1X,F9.2)"};
  static const layout::Layout recirc_into{
      "(1X/3X,'RECIRCULATION INTO LAYER',I3,6X,F16.6,2X,F13.3,1X,F9.2)"};
  static const layout::Layout drain_collected{
      "(1X/3X,'DRAINAGE COLLECTED FROM LAYER',I3,1X,F14.4,4X,F13.3,1X,F9.2)"};
  static const layout::Layout recirc_from{
      "(1X/3X,'RECIRCULATION FROM LAYER',I3,6X,F16.6,2X,F13.3,1X,F9.2)"};
  static const layout::Layout percolation{
      "(1X/3X,'PERC./LEAKAGE THROUGH LAYER',I3,3X,F16.6,2X,F13.3,1X,F9.2)"};
  static const layout::Layout avg_head{"(1X/3X,'AVG. HEAD ON TOP OF LAYER',I3,5X,F14.4)"};
  static const layout::Layout storage{
      "(1X/3X,'CHANGE IN WATER STORAGE',10X,F13.3,5X,F13.3,1X,F9.2)"};
  static const layout::Layout soil_start{
      "(1X/3X,'SOIL WATER ','AT START OF YEAR',4X,F15.3,5X,F13.3)"};
  static const layout::Layout soil_end{"(1X/3X,'SOIL WATER AT END ','OF YEAR',6X,F15.3,5X,F13.3)"};
  static const layout::Layout snow_start{
      "(1X/3X,'SNOW WATER AT START ','OF YEAR',4X,F15.3,5X,F13.3,1X,F9.2)"};
  static const layout::Layout snow_end{
      "(1X/3X,'SNOW WATER AT END OF YEAR',6X,F15.3,5X,F13.3,1X,F9.2)"};
  static const layout::Layout balance{
      "(1X/3X,'ANNUAL WATER BUDGET BALANCE',7X,F13.4,4X,F13.3,1X,F9.2)"};
  static const layout::Layout closing{"(1X/1X,79('*'),3(/))"};

  std::string& out = sink.report;
  const output::AnnualTotals y = annual_totals(s);
  const auto& ly = s.layers;
  const bool metric = !english(s);

  const float P = y.precipitation;
  // Expects a depth already in the report's unit: 100 mm over 2 hectares is 2 * 10 * 100 = 2000
  // cubic metres.
  auto vol = [&](float x) { return output::volume(s, x); };
  // Shares are taken of the converted precipitation, so both terms have the same unit. In a year
  // without precipitation each share computed here is 0.
  auto pct = [&](float x) { return output::percent(x, P); };

  layout::write(out, opening);
  // The precipitation is the base of the percentages, so its own share is written as a constant.
  layout::write(out, metric ? title_metric : title_english, s.calendar.years[s.calendar.year_index],
                P, vol(P), 100.0f);
  layout::write(out, runoff, y.runoff, vol(y.runoff), pct(y.runoff));
  layout::write(out, et, y.et, vol(y.et), pct(y.et));

  for (int k = 1; k <= kMaxSubprofiles; ++k) {
    if (!subprofile_exists(s, k)) continue;
    for (int l = first_layer_of(s, k); l <= bottom_layer(s, k); ++l) {
      if (ly.has_inflow[l] > 0) {
        // The inflow by layer is not part of AnnualTotals, so it is converted here; the other rows
        // use values that annual_totals has converted.
        const float x = output::depth_out(s, s.year.annual_inflow_by_layer[l]);
        layout::write(out, inflow, l, x, vol(x), pct(x));
      }
      if (ly.receives_recirc[l] > 0) {
        // Indexed by the receiving layer, while the recirculation leaving a drainage layer,
        // further down, is indexed by subprofile.
        const float x = y.recirc_in[l];
        layout::write(out, recirc_into, l, x, vol(x), pct(x));
      }
    }
    const int D = drain_layer(s, k);
    if (k <= kMaxLiners && D > 0) {
      // Collected drainage and recirculated drainage are separate amounts with a row each; the
      // daily report shows their sum.
      const float x = y.lateral_drainage[k];
      layout::write(out, drain_collected, D, x, vol(x), pct(x));
      if (ly.recirc_target_layer[D] > 0) {
        const float r = y.recirculation[k];
        layout::write(out, recirc_from, D, r, vol(r), pct(r));
      }
    }
    const float x = y.percolation[k];
    layout::write(out, percolation, bottom_layer(s, k), x, vol(x), pct(x));
    // The head row has neither volume nor percentage, because a head is a level on the liner and
    // not an amount of water that passed through.
    if (k <= kMaxLiners && is_liner(s, bottom_layer(s, k))) {
      layout::write(out, avg_head, head_layer(s, k), y.head[k]);
    }
  }

  // Written between the flows and the storage rows but meant for the annual file, so its place
  // here does not affect the report text. It shares y with the report, which keeps the two in
  // agreement.
  output::annual_file_year_line(s, y, sink);

  // A loss of storage is negative, and so are its volume and percentage.
  layout::write(out, storage, y.storage_change, vol(y.storage_change), pct(y.storage_change));
  // The two soil water rows have no percentage, and their layouts have no field for one; the snow
  // rows below have both.
  layout::write(out, soil_start, y.profile_water, vol(y.profile_water));
  layout::write(out, soil_end, y.end_storage, vol(y.end_storage));
  layout::write(out, snow_start, y.start_snow_water, vol(y.start_snow_water),
                pct(y.start_snow_water));
  layout::write(out, snow_end, y.end_snow_water, vol(y.end_snow_water), pct(y.end_snow_water));
  layout::write(out, balance, y.balance, vol(y.balance), pct(y.balance));
  layout::write(out, closing);
}

}  // namespace

// Entry for the monthly section: checks the switch, writes the star lines around it and picks the
// unit system. With the switch at 0 not even the star lines appear.
void OUTMO(const SimulationState& s, CellOutput& out) {
  static const layout::Layout opening{"(1X///1X,79('*'))"};
  static const layout::Layout closing{"(1X/1X,79('*')//)"};
  if (s.run->monthly_output_switch == 0) return;
  layout::write(out.report, opening);
  if (english(s)) {
    OUTMO1(s, out);
  } else {
    OUTMO2(s, out);
  }
  layout::write(out.report, closing);
}

// Inch version of the rows. It checks neither the switch nor the unit and writes no star lines,
// since OUTMO does all of that; call it through OUTMO.
void OUTMO1(const SimulationState& s, CellOutput& out) {
  static const layout::Layout title{"(1X/19X,'MONTHLY TOTALS (IN INCHES) FOR YEAR',I5/1X,79('-'))"};
  static const layout::Layout precipitation{
      "(1X/' PRECIPITATION         ',10X,F5.2,5(3X,F5.2)/30X,6(3X,F5.2))"};
  static const layout::Layout runoff{"(1X/' RUNOFF         ',15X,6(2X,F6.3)/31X,6(2X,F6.3))"};
  static const layout::Layout et{
      "(1X/' EVAPOTRANSPIRATION',12X,6(2X,F6.3)/1X,5X,'        ',17X,6(2X,F6.3))"};
  static const layout::Layout inflow{
      "(1X/' SUBSURFACE INFLOW INTO  ',7X,6F8.4/3X,'LAYER',I3,'         ',12X,6F8.4)"};
  static const layout::Layout recirc_into{
      "(1X/' LATERAL DRAINAGE RECIRCULATED',2X,6F8.4/3X,'INTO LAYER',I3,'         ',7X,6F8.4)"};
  static const layout::Layout drain_collected{
      "(1X/' LATERAL DRAINAGE COLLECTED   ',2X,6F8.4/3X,'FROM LAYER',I3,'         ',7X,6F8.4)"};
  static const layout::Layout recirc_from{
      "(1X/' LATERAL DRAINAGE RECIRCULATED',2X,6F8.4/3X,'FROM LAYER',I3,'         ',7X,6F8.4)"};
  static const layout::Layout percolation{
      "(1X/' PERCOLATION/LEAKAGE THROUGH   ',1X,6F8.4/3X,'LAYER',I3,'         ',12X,6F8.4)"};
  static const layout::Layout heads_title{
      "(1X//1X,79('-')/20X,'MONTHLY SUMMARIES FOR DAILY HEADS (INCHES)'/1X,79('-')/)"};
  static const layout::Layout average_head{
      "(1X/' AVERAGE DAILY HEAD ON ',8X,6F8.3/3X,'TOP OF LAYER',I3,'  ',11X,6F8.3)"};
  static const layout::Layout head_sd{
      "(1X/' STD. DEVIATION OF DAILY ',6X,6(F8.3)/3X,'HEAD ON TOP OF LAYER',I3,5X,6F8.3)"};
  // The list is matched to MonthlyLayouts by position, and all members have the same type, so two
  // swapped names would compile and print values under the wrong label.
  monthly_section(s,
                  {title, precipitation, runoff, et, inflow, recirc_into, drain_collected,
                   recirc_from, percolation, heads_title, average_head, head_sd},
                  false, out);
}

// Millimetre version of the rows. Water depths have one decimal less than in inches, for example
// F8.3 instead of F8.4 for percolation, which leaves room for the larger numbers; heads, in
// centimetres, keep three decimals.
void OUTMO2(const SimulationState& s, CellOutput& out) {
  static const layout::Layout title{"(1X/22X,'MONTHLY TOTALS (MM) FOR YEAR',I5/1X,79('-'))"};
  static const layout::Layout precipitation{
      "(1X/' PRECIPITATION         ',10X,F5.1,5(3X,F5.1)/30X,6(3X,F5.1))"};
  static const layout::Layout runoff{"(1X/' RUNOFF         ',15X,6(2X,F6.2)/31X,6(2X,F6.2))"};
  static const layout::Layout et{
      "(1X/' EVAPOTRANSPIRATION',12X,6(2X,F6.2)/1X,5X,'        ',17X,6(2X,F6.2))"};
  static const layout::Layout inflow{
      "(1X/' SUBSURFACE INFLOW INTO  ',7X,6F8.3/3X,'LAYER',I3,'         ',12X,6F8.3)"};
  static const layout::Layout recirc_into{
      "(1X/' LATERAL DRAINAGE RECIRCULATED',2X,6F8.3/3X,'INTO LAYER',I3,'         ',7X,6F8.3)"};
  static const layout::Layout drain_collected{
      "(1X/' LATERAL DRAINAGE COLLECTED   ',2X,6F8.3/3X,'FROM LAYER',I3,'         ',7X,6F8.3)"};
  static const layout::Layout recirc_from{
      "(1X/' LATERAL DRAINAGE RECIRCULATED',2X,6F8.3/3X,'FROM LAYER',I3,'         ',7X,6F8.3)"};
  static const layout::Layout percolation{
      "(1X/' PERCOLATION/LEAKAGE THROUGH   ',1X,6F8.3/3X,'LAYER',I3,'         ',12X,6F8.3)"};
  static const layout::Layout heads_title{
      "(1X//1X,79('-')/22X,'MONTHLY SUMMARIES FOR DAILY HEADS (CM)'/1X,79('-')/)"};
  static const layout::Layout average_head{
      "(1X/' AVERAGE DAILY HEAD ON ',8X,6F8.3/3X,'TOP OF LAYER',I3,'  ',11X,6F8.3)"};
  static const layout::Layout head_sd{
      "(1X/' STD. DEVIATION OF DAILY ',6X,6(F8.3)/3X,'HEAD ON TOP OF LAYER',I3,5X,6F8.3)"};
  // Same positional list as in OUTMO1. The flag that follows it turns on the conversion inside
  // monthly_section and must stay true for these layouts.
  monthly_section(s,
                  {title, precipitation, runoff, et, inflow, recirc_into, drain_collected,
                   recirc_from, percolation, heads_title, average_head, head_sd},
                  true, out);
}

// Entry for the annual section. It also produces the year's line of the annual file, because
// annual_section writes it.
void OUTYR(const SimulationState& s, CellOutput& out) {
  if (s.run->annual_output_switch == 0) return;
  annual_section(s, out);
}

// Writes the file line alone, for a year whose annual section is not printed. It obeys the same
// switch as OUTYR, and calling both for one year would put that year in the file twice.
void annual_file_year(const SimulationState& s, CellOutput& out) {
  if (s.run->annual_output_switch == 0) return;
  output::annual_file_year_line(s, annual_totals(s), out);
}

}  // namespace lysim
