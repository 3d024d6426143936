// Detailed report, cell end: the peak daily values of the reported run with
// the maximum saturated depth over each drained liner, and the final water
// storage of every layer.
#include <string>

#include "output/output.hpp"
#include "output/report_common.hpp"
#include "state/units.hpp"

namespace lysim {
namespace {

using output::bottom_layer;
using output::drain_layer;
using output::english;
using output::first_layer_of;
using output::head_layer;
using output::is_liner;
using output::subprofile_exists;

// The peaks in the report's units: millimetres in a metric report (heads
// too), each rounded once in single precision.
CellTallies peaks_out(const SimulationState& s) {
  // Works on a copy, so the tallies in the state stay in inches whatever the report's units.
  CellTallies c = s.cell;
  // The extremes of evaporative zone water have no conversion below: they print as a volume ratio,
  // which is the same in both unit systems.
  if (english(s)) return c;
  c.peak_precipitation *= kMmPerInch;
  c.peak_runoff *= kMmPerInch;
  c.peak_snow_water *= kMmPerInch;
  for (int k = 1; k <= kMaxSubprofiles; ++k) c.peak_percolation[k] *= kMmPerInch;
  for (int k = 1; k <= kMaxLiners; ++k) {
    c.peak_lateral_drainage[k] *= kMmPerInch;
    c.peak_recirculation[k] *= kMmPerInch;
    c.peak_head[k] *= kMmPerInch;
  }
  // This table is indexed by layer, unlike the ones above, which follow the subprofile number.
  for (int l = 1; l <= kMaxLayers; ++l) c.peak_recirc_in[l] *= kMmPerInch;
  return c;
}

}  // namespace

// Peaks come from the cell's tallies, but the maximum saturated depths come in through mounds,
// indexed by subprofile number like peak_head. They print as given, so the caller must supply them
// in the report's units.
void OUTPEK(const SimulationState& s, const Table<PeakMound, kMaxLiners>& mounds,
            CellOutput& sink) {
  static const layout::Layout page{"(1X,A1/1X,78('*'))"};
  static const layout::Layout title{
      "(1X/17X,'PEAK DAILY VALUES FOR YEARS',I5,' THROUGH',I5/4X,72('-'))"};
  static const layout::Layout units_metric{"(51X,'(MM)',7X,'(CU. METERS)'/48X,10('-'),4X,12('-'))"};
  static const layout::Layout units_english{
      "(49X,'(INCHES)',6X,'(CU. FT.)'/48X,10('-'),3X,13('-'))"};
  static const layout::Layout precipitation{"(7X,'PRECIPITATION',24X,F10.2,4X,F14.3)"};
  static const layout::Layout runoff{"(1X/7X,'RUNOFF',31X,F11.3,4X,F14.4)"};
  static const layout::Layout recirc_into{
      "(1X/7X,'DRAINAGE RECIRCULATED INTO LAYER',I3,2X,F13.5,F17.5)"};
  static const layout::Layout drain_collected{
      "(1X/7X,'DRAINAGE COLLECTED FROM LAYER',I3,5X,F13.5,F17.5)"};
  static const layout::Layout recirc_from{
      "(1X/7X,'DRAINAGE RECIRCULATED FROM LAYER',I3,2X,F13.5,F17.5)"};
  static const layout::Layout percolation{
      "(1X/7X,'PERCOLATION/LEAKAGE THROUGH LAYER',I3,3X,F12.6,F16.5)"};
  static const layout::Layout average_head{"(1X/7X,'AVERAGE HEAD ON TOP OF LAYER',I3,8X,F9.3)"};
  // This layout and the metric one differ in the unit word alone and take the same four values in
  // the same order, so one write call serves both.
  static const layout::Layout max_head_english{
      "(1X/7X,'MAXIMUM HEAD ON TOP OF LAYER',I3,8X,F9.3//7X,'LOCATION OF MAXIMUM HEAD IN "
      "LAYER',I3/13X,'(DISTANCE FROM DRAIN)    ',8X,F7.1,' FEET')"};
  static const layout::Layout max_head_metric{
      "(1X/7X,'MAXIMUM HEAD ON TOP OF LAYER',I3,8X,F9.3//7X,'LOCATION OF MAXIMUM HEAD IN "
      "LAYER',I3/13X,'(DISTANCE FROM DRAIN)    ',8X,F7.1,' METERS')"};
  static const layout::Layout snow{"(1X/7X,'SNOW WATER',26X,F11.2,4X,F15.4)"};
  static const layout::Layout zone_max{"(1X//7X,'MAXIMUM VEG. ','SOIL WATER (VOL/VOL)',17X,F7.4)"};
  static const layout::Layout zone_min{"(1X/7X,'MINIMUM VEG. SOIL WATER ','(VOL/VOL)',17X,F7.4)"};
  static const layout::Layout method_note{
      "(1X//8X,'***  Maximum heads are computed using McEnroe','''s',' equations.  ***'//13X,"
      "'Reference:  Maximum Saturated ','Depth over Landfill Liner'/25X,'Bruce M. McEnroe, "
      "University of Kansas'/25X,'ASCE Journal of ','Environmental Engineering'/25X,'Vol. 119, "
      "No. 2, March 1993,',' pp. 262-270.'/)"};
  static const layout::Layout closing{"(1X/1X,78('*'),4(/))"};

  std::string& out = sink.report;
  // Every depth below is taken from this converted copy, so vol is handed depths already in the
  // report's units.
  const CellTallies c = peaks_out(s);
  const auto& ly = s.layers;
  const bool en = english(s);
  auto vol = [&](float x) { return output::volume(s, x); };
  bool max_head_computed = false;

  layout::write(out, page, output::kFormFeed);
  layout::write(out, title, s.calendar.years[1], s.calendar.years[s.run->year_count]);
  if (en) {
    layout::write(out, units_english);
  } else {
    layout::write(out, units_metric);
  }
  layout::write(out, precipitation, c.peak_precipitation, vol(c.peak_precipitation));
  layout::write(out, runoff, c.peak_runoff, vol(c.peak_runoff));

  // A subprofile that does not exist is skipped, not taken as the end of the list.
  for (int k = 1; k <= kMaxSubprofiles; ++k) {
    if (!subprofile_exists(s, k)) continue;
    for (int l = first_layer_of(s, k); l <= bottom_layer(s, k); ++l) {
      if (ly.receives_recirc[l] > 0) {
        layout::write(out, recirc_into, l, c.peak_recirc_in[l], vol(c.peak_recirc_in[l]));
      }
    }
    // A value of 0 or less means the subprofile has no drain layer. The test on k keeps the
    // drainage tables, which run to kMaxLiners, from being read past their end, and the test on D
    // comes before D is used as an index.
    const int D = drain_layer(s, k);
    if (k <= kMaxLiners && D > 0) {
      layout::write(out, drain_collected, D, c.peak_lateral_drainage[k],
                    vol(c.peak_lateral_drainage[k]));
      if (ly.recirc_percent[D] > 0.0f) {
        layout::write(out, recirc_from, D, c.peak_recirculation[k], vol(c.peak_recirculation[k]));
      }
    }
    // Stands outside the drain test, so each existing subprofile gets this line, with or without a
    // drain.
    layout::write(out, percolation, bottom_layer(s, k), c.peak_percolation[k],
                  vol(c.peak_percolation[k]));

    // Head lines need a liner at the bottom of the subprofile. The test on k comes first and also
    // keeps peak_head and mounds within range below.
    if (k > kMaxLiners || !is_liner(s, bottom_layer(s, k))) continue;
    const int H = head_layer(s, k);
    layout::write(out, average_head, H, c.peak_head[k]);
    if (D > 0) {
      // Maximum saturated depth between drains at the peak drainage rate.
      max_head_computed = true;
      // Two layers are named here: H carries the head, while D is the drain layer from which the
      // distance is measured.
      layout::write(out, en ? max_head_english : max_head_metric, H, mounds[k].max_depth, D,
                    mounds[k].distance);
    }
  }

  layout::write(out, snow, c.peak_snow_water, vol(c.peak_snow_water));
  layout::write(out, zone_max, c.max_evap_zone_water);
  layout::write(out, zone_min, c.min_evap_zone_water);
  // The note on the method appears once, and only if at least one maximum head was printed above.
  if (max_head_computed) layout::write(out, method_note);
  layout::write(out, closing);
}

// Gathers water in inches per layer in W, first for the top subprofile, then for the deeper ones,
// then for liners. The volume ratios are taken from W before any conversion to metric.
void OUTSW(const SimulationState& s, CellOutput& sink) {
  static const layout::Layout page{"(1X,A1/1X,78('*'))"};
  static const layout::Layout title{"(1X/20X,'FINAL WATER STORAGE AT END OF YEAR',I5/5X,70('-'))"};
  static const layout::Layout units_english{
      "(21X,'LAYER',8X,'(INCHES)',7X,'(VOL/VOL)'/21X,5('-'),8X,8('-'),7X,9('-'))"};
  static const layout::Layout units_metric{
      "(21X,'LAYER',10X,'(CM)',9X,'(VOL/VOL)'/21X,5('-'),9X,6('-'),8X,9('-'))"};
  static const layout::Layout layer_line{"(22X,I2,7X,F11.4,6X,F9.4/)"};
  static const layout::Layout snow{"(19X,'SNOW WATER',2X,F10.3)"};
  static const layout::Layout closing{"(1X/1X,78('*')/1X,78('*'),4(/))"};

  const auto& ly = s.layers;
  const auto& sg = s.segs;
  const int layer_count = s.site.layer_count;

  // Water of a segment, with half of the last drainage step's change counted
  // as stored; formed in double and rounded once.
  auto w = [&](int i) {
    // A segment holding 3.0 with a last change of 0.5 counts as 3.25.
    return static_cast<float>(sg.seg_water_d[i] + sg.seg_change_copy_d[i] / 2);
  };

  Table<float, kMaxLayers> W;  // inches

  // Top subprofile: segments and layers do not line up (the evaporative zone
  // is cut into seven segments), so each segment's water is shared among the
  // layers it overlaps, in proportion to the overlap.
  const int last_seg = s.sub.subprofile_bottom_seg[1];
  // z_top and z_bottom bound the part of the segment still to be shared, and z_layer is the depth
  // of the bottom of layer l. With layers 6 and 18 inches thick and a segment from 4 to 10 owned
  // by layer 2, layer 1 gets (6 - 4) / 6, a third of its water, and layer 2 gets (10 - 6) / 6, the
  // other two thirds.
  int seg = 1;
  float z_top = 0.0f, z_bottom = sg.seg_thickness[1], z_layer = 0.0f;
  bool walking = true;
  for (int l = 1; walking && l <= bottom_layer(s, 1); ++l) {
    // The walk ends at a liner, whose water is set separately further down.
    if (is_liner(s, l)) break;
    z_layer += ly.thickness[l];
    while (true) {
      bool next_segment = false;
      // A segment owned by a layer above adds nothing here. This also drops a sliver that rounding
      // may have left below the bottom of its own layer.
      if (sg.seg_owner_layer[seg] < l) {
        next_segment = true;
      } else if (z_bottom > z_layer) {  // the segment reaches into the next layer
        W[l] += (z_layer - z_top) * w(seg) / sg.seg_thickness[seg];
        // The segment stays current: the next layer takes up its remainder from this depth.
        z_top = z_layer;
        break;
      } else {
        // A segment ending exactly at the layer's bottom comes here too, so it is finished and not
        // carried into the next layer with no thickness left.
        W[l] += (z_bottom - z_top) * w(seg) / sg.seg_thickness[seg];
        next_segment = true;
      }
      if (next_segment) {
        ++seg;
        // The range is tested before the type is read. Clearing walking is needed because the
        // break leaves the inner loop alone.
        if (seg > last_seg || !is_soil_segment(sg.seg_type[seg])) {
          walking = false;
          break;
        }
        z_top = z_bottom;
        z_bottom += sg.seg_thickness[seg];
        // The new segment starts in a deeper layer, so the outer loop must first add that layer's
        // thickness to z_layer.
        if (sg.seg_layer[seg] > l) break;
      }
    }
  }

  // Deeper subprofiles: segments lie within their layers.
  for (int i = last_seg + 1; i <= sg.seg_count; ++i) {
    // Adds up, since several segments may belong to one layer.
    if (is_soil_segment(sg.seg_type[i])) W[sg.seg_owner_layer[i]] += w(i);
  }
  // A liner's water does not change during the run.
  for (int l = 1; l <= layer_count; ++l) {
    // Assigns instead of adding: the initial content is a volume ratio, and times the thickness it
    // gives inches like the rest of W.
    if (is_liner(s, l)) W[l] = ly.initial_water[l] * ly.thickness[l];
  }

  std::string& out = sink.report;
  layout::write(out, page, output::kFormFeed);
  Table<float, kMaxLayers> theta;
  float snow_water = s.year.end_snow_water;
  // Must come before W is turned into centimetres, because the thickness stays in inches. 3.6
  // inches in a 12 inch layer give 0.3000 in either kind of report; after the conversion the same
  // division would give 0.7620.
  for (int l = 1; l <= layer_count; ++l) theta[l] = W[l] / ly.thickness[l];
  layout::write(out, title, s.calendar.years[s.run->year_count]);
  if (english(s)) {
    layout::write(out, units_english);
  } else {
    layout::write(out, units_metric);
    // Storage is reported in centimetres, not in the millimetres of the peaks, so 3.6 inches print
    // as 9.1440.
    for (int l = 1; l <= layer_count; ++l) W[l] *= kCmPerInch;
    snow_water *= kCmPerInch;
  }
  for (int l = 1; l <= layer_count; ++l) layout::write(out, layer_line, l, W[l], theta[l]);
  layout::write(out, snow, snow_water);
  layout::write(out, closing);
}

}  // namespace lysim
