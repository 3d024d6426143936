// The whole set-up of a cell, the start of the reported run, and cells that
// follow one another on the same state.
#include <gtest/gtest.h>

#include <vector>

#include "setup/setup.hpp"
#include "test_profiles.hpp"

namespace lysim::testing {
namespace {

using testing::make_state;
using testing::TestLayer;

// Cell 21 of the example grid: a closed landfill with a composite cover and
// a double composite bottom liner (metric record, as the reader leaves it).
const std::vector<TestLayer> kCell21 = {
    {1, 60.0f, 0.463f, 0.270f, 0.117f, 3.67e-4f},
    {2, 30.0f, 0.400f, 0.050f, 0.020f, 1.0e-2f, 50.0f, 4.0f},
    {4, 0.15f, 0.0f, 0.0f, 0.0f, 2.0e-13f},
    {3, 45.0f, 0.430f, 0.370f, 0.250f, 1.0e-7f},
    {1, 1500.0f, 0.520f, 0.300f, 0.090f, 1.0e-3f},
    {2, 30.0f, 0.380f, 0.030f, 0.010f, 3.0e-1f, 30.0f, 2.0f},
    {4, 0.15f, 0.0f, 0.0f, 0.0f, 2.0e-13f},
    {3, 0.6f, 0.750f, 0.740f, 0.400f, 3.0e-9f},
    {2, 0.5f, 0.850f, 0.010f, 0.005f, 1.0e+1f, 30.0f, 2.0f},
    {4, 0.15f, 0.0f, 0.0f, 0.0f, 2.0e-13f},
    {3, 90.0f, 0.430f, 0.370f, 0.250f, 1.0e-7f},
    {1, 300.0f, 0.453f, 0.207f, 0.095f, 7.19e-4f},
};

// Fills the record fields the reader sets for a cell (over whatever an
// earlier cell left).
void fill_record(SimulationState& s, float zone_depth_in, const std::vector<TestLayer>& layers) {
  // The zone depth arrives already in inches, while the layer thicknesses below are in centimetres
  // and come out of the set-up in inches: 45 cm of layer 4 become 17.7165.
  s.site.evap_zone_depth = zone_depth_in;
  s.site.design_data_units = 2;
  // A percentage here; setup_profile leaves it as a fraction, 100 becoming 1. A second cell on the
  // same state therefore needs it written again.
  s.site.runoff_area_fraction = 100.0f;
  s.site.moisture_option = 0;
  s.site.initial_snow = 0.0f;
  s.site.curve_number = 72.0f;
  // Kilometres to miles per hour: 12.8 / 1.609 = 7.96.
  s.site.wind_speed = 12.8f / 1.609f;
  s.site.max_leaf_area_index = 3.0f;
  s.site.growing_season_start = 62;
  s.site.growing_season_end = 320;
  // Layer tables count from 1, so j is raised before its first use and ends as the layer count.
  // Entries above it are not touched: after the 12 layers of cell 21, a cell of 3 still has the
  // old layers 4 to 12 behind its own.
  int j = 0;
  for (const auto& l : layers) {
    ++j;
    s.layers.layer_type[j] = l.type;
    s.layers.thickness[j] = l.thickness;
    s.layers.porosity[j] = l.porosity;
    s.layers.field_capacity[j] = l.field_capacity;
    s.layers.wilting_point[j] = l.wilting_point;
    s.layers.sat_conductivity[j] = l.sat_conductivity;
    s.layers.drain_length[j] = l.drain_length;
    s.layers.drain_slope[j] = l.drain_slope;
    s.layers.initial_water[j] = 0.0f;
    s.layers.texture_number[j] = 0;
  }
  s.site.layer_count = j;
}

// Twelve layers become 20 segments in four subprofiles. The expected arrays count from 0 and the
// state's tables from 1, hence the k - 1 throughout.
TEST(SetupProfile, ExampleCell21) {
  auto s = make_state(0.0f, {});
  fill_record(*s, 45.0f / 2.54f, kCell21);
  layer_soil_characteristics(*s);
  setup_profile(*s);

  const auto& sp = s->sub;
  const auto& g = s->segs;
  ASSERT_EQ(g.seg_count, 20);
  // The counts add up to the 20 segments. The first three subprofiles end at the barriers, layers
  // 4, 8 and 11; the fourth has no liner below it, and its entry is simply the last layer, 12.
  const int counts[6] = {10, 5, 2, 3, 0, 0};
  const int liner_layer[6] = {4, 8, 11, 12, 0, 0};
  const int drain_layer[5] = {2, 6, 9, 0, 0};
  const int cases[5] = {3, 3, 3, 0, 0};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(sp.subprofile_seg_count[k], counts[k - 1]) << k;
    EXPECT_EQ(sp.subprofile_liner_layer[k], liner_layer[k - 1]) << k;
    EXPECT_EQ(sp.drain_steps[k], 0) << "SETUPS is not part of this step";
  }
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(sp.subprofile_drain_layer[k], drain_layer[k - 1]) << k;
    EXPECT_EQ(sp.subprofile_liner_case[k], cases[k - 1]) << k;
    // Only the first three subprofiles are closed by a membrane (layers 3, 7 and 10), so only they
    // have a quality to check.
    if (k <= 3) {
      EXPECT_EQ(sp.subprofile_fml_quality[k], 4) << k;
    }
  }
  // Membrane and barrier share one segment: layers 3 and 4 are segment 10, of type 4 with the
  // barrier's thickness.
  const int types[13] = {1, 2, 4, 1, 1, 1, 2, 4, 2, 4, 1, 1, 1};  // segments 8..20
  for (int i = 8; i <= 20; ++i) EXPECT_EQ(g.seg_type[i], types[i - 8]) << i;
  // Segment 8 is what layer 1 has left below the zone: (60 - 45) / 2.54 = 5.9055, less a gap of
  // 0.0002. Segments 12 and 19 are the middle parts of thick layers: 1500 / 2.54 = 590.55 and 300
  // / 2.54 = 118.11, each less 24 inches that go to the segments above and below it.
  EXPECT_FLOAT_EQ(g.seg_thickness[8], 5.905311584472656f);
  EXPECT_FLOAT_EQ(g.seg_thickness[10], 17.716537475585938f);
  EXPECT_FLOAT_EQ(g.seg_thickness[12], 566.5512084960938f);
  EXPECT_FLOAT_EQ(g.seg_thickness[19], 94.11023712158203f);

  // Bottom less first plus one gives the counts above, such as 15 - 11 + 1 = 5. The drain segment
  // is the type 2 segment right above the liner; the fourth subprofile has none and takes its
  // bottom segment, 20.
  const int first[4] = {1, 11, 16, 18}, bottom[4] = {10, 15, 17, 20}, drain[4] = {9, 14, 16, 20};
  const int first_layer[4] = {1, 5, 9, 12}, last_layer[4] = {4, 8, 11, 12};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(sp.subprofile_first_seg[k], first[k - 1]) << k;
    EXPECT_EQ(sp.subprofile_bottom_seg[k], bottom[k - 1]) << k;
    EXPECT_EQ(sp.subprofile_drain_seg[k], drain[k - 1]) << k;
    EXPECT_EQ(sp.subprofile_first_layer[k], first_layer[k - 1]) << k;
    EXPECT_EQ(sp.subprofile_last_layer[k], last_layer[k - 1]) << k;
  }

  for (int i = 1; i <= g.seg_count; ++i) {
    // Exact equality is meant: the double is the 32-bit value widened, not a sum worked out again
    // in double precision.
    EXPECT_EQ(g.seg_water_d[i], static_cast<double>(g.seg_water[i])) << i;
    EXPECT_EQ(g.seg_initial_water[i], g.seg_water[i]) << i;
  }
  EXPECT_EQ(s->site.runoff_area_fraction, 1.0f);
  EXPECT_EQ(s->calendar.day_of_year, 0);
  EXPECT_EQ(s->climate.days_in_year, 365);

  SNOCOEF(*s);
  Table<float, kMaxLayers>& start = s->layers.layer_start_water;
  // SETUPS takes the excesses of subprofiles 2 to 6 as five separate arguments, so ex[0] is
  // subprofile 2 and ex[4] is subprofile 6.
  float* ex = &s->sub.subprofile_excess[2];
  SETUPS(*s, start, s->segs.seg_change_d, s->segs.seg_prev_change_d, ex[0], ex[1], ex[2], ex[3],
         ex[4]);
  // Subprofiles 5 and 6 have no segments here but get the value 4 as well.
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(sp.drain_steps[k], 4) << k;
}

// Everything is filled with non-zero values first, because a fresh state could hold zeros already
// and the checks would then prove nothing.
TEST(SetupProfile, ClearsTheDayValuesAndCarryOvers) {
  auto s = make_state(10.0f, {{1, 10.0f}, {1, 20.0f}});
  for (int i = 1; i <= kMaxSegments; ++i) {
    s->segs.seg_change_d[i] = 5.0;
    s->segs.seg_prev_change_d[i] = 5.0;
    s->segs.seg_change_copy_d[i] = 5.0;
    s->segs.seg_et_extraction[i] = 5.0f;
  }
  for (int k = 1; k <= 6; ++k) {
    s->sub.lateral_drainage[k] = s->sub.percolation[k] = s->sub.liner_head[k] = 1.0;
    s->sub.subprofile_excess[k] = 1.0f;
  }
  for (int k = 1; k <= 5; ++k) s->sub.recirc_drained[k] = 1.0;
  s->day.runoff_today = 3.0f;
  s->day.surface_excess = 2.0f;
  s->surface.soil_evap_sum = 1.0f;
  s->surface.stage2_days = 7;
  layer_soil_characteristics(*s);
  setup_profile(*s);
  for (int i = 1; i <= kMaxSegments; ++i) {
    EXPECT_EQ(s->segs.seg_change_d[i], 0.0) << i;
    EXPECT_EQ(s->segs.seg_prev_change_d[i], 0.0) << i;
    EXPECT_EQ(s->segs.seg_change_copy_d[i], 0.0) << i;  // all 67, not only this cell's
    EXPECT_EQ(s->segs.seg_et_extraction[i], 0.0f) << i;
  }
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(s->sub.lateral_drainage[k], 0.0);
    EXPECT_EQ(s->sub.percolation[k], 0.0);
    EXPECT_EQ(s->sub.liner_head[k], 0.0);
  }
  // Starts at 2, the first subprofile whose excess is handed to SETUPS; entry 1 is filled above
  // but not checked.
  for (int k = 2; k <= 6; ++k) EXPECT_EQ(s->sub.subprofile_excess[k], 0.0f);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(s->sub.recirc_drained[k], 0.0);
  EXPECT_EQ(s->day.runoff_today, 0.0f);
  EXPECT_EQ(s->day.surface_excess, 0.0f);
  EXPECT_EQ(s->surface.soil_evap_sum, 0.0f);
  EXPECT_EQ(s->surface.stage2_days, 0);
}

// The same cell is set up on a fresh state and on one that has just held cell 21, with more layers
// and a shallower zone. Any difference is something the set-up failed to overwrite.
TEST(SetupProfile, CellDoesNotDependOnTheCellBefore) {
  const std::vector<TestLayer> cell1 = {{1, 30.0f, 0.453f, 0.207f, 0.095f, 7.19e-4f},
                                        {1, 130.0f, 0.437f, 0.125f, 0.055f, 1.70e-3f},
                                        {1, 450.0f, 0.437f, 0.091f, 0.033f, 5.83e-3f}};
  auto run_cell = [&](SimulationState& s, float zone, const std::vector<TestLayer>& layers) {
    fill_record(s, zone, layers);
    layer_soil_characteristics(s);
    setup_profile(s);
    SNOCOEF(s);
    SETUPS(s, s.layers.layer_start_water, s.segs.seg_change_d, s.segs.seg_prev_change_d,
           s.sub.subprofile_excess[2], s.sub.subprofile_excess[3], s.sub.subprofile_excess[4],
           s.sub.subprofile_excess[5], s.sub.subprofile_excess[6]);
  };
  auto fresh = make_state(0.0f, {});
  run_cell(*fresh, 60.0f / 2.54f, cell1);

  auto reused = make_state(0.0f, {});
  run_cell(*reused, 45.0f / 2.54f, kCell21);
  // Filled to the end of the table, beyond the segments of either cell, so that clearing only the
  // segments in use would be caught.
  for (int i = 1; i <= kMaxSegments; ++i)
    reused->segs.seg_change_copy_d[i] = 0.25;  // a day's DRAIN
  run_cell(*reused, 60.0f / 2.54f, cell1);

  const auto& a = fresh->segs;
  const auto& b = reused->segs;
  // An ASSERT because the loop below takes its length from a and reads b with it.
  ASSERT_EQ(a.seg_count, b.seg_count);
  // This table is compared in full, the others below only up to the segment count, since entries
  // beyond it do not belong to the cell.
  for (int i = 1; i <= kMaxSegments; ++i) EXPECT_EQ(a.seg_change_copy_d[i], b.seg_change_copy_d[i]);
  for (int i = 1; i <= a.seg_count; ++i) {
    EXPECT_EQ(a.seg_thickness[i], b.seg_thickness[i]) << i;
    EXPECT_EQ(a.seg_water_d[i], b.seg_water_d[i]) << i;
    EXPECT_EQ(a.seg_sat_conductivity_d[i], b.seg_sat_conductivity_d[i]) << i;
    EXPECT_EQ(a.seg_type[i], b.seg_type[i]) << i;
  }
  EXPECT_EQ(fresh->site.extraction_depth, reused->site.extraction_depth);
  EXPECT_EQ(fresh->sub.subprofile_bottom_seg[1], reused->sub.subprofile_bottom_seg[1]);
  EXPECT_EQ(fresh->sub.drain_steps[1], reused->sub.drain_steps[1]);
  EXPECT_EQ(fresh->surface.damping_depth, reused->surface.damping_depth);
}

TEST(Setups, StartOfReportedRunSharesSegmentWaterAmongLayers) {
  // Layer 1 ends inside zone segment 4; layer 2 reaches 19 inches below
  // the zone; a barrier liner; soil below it. Every segment holds 0.25 of its
  // thickness plus half a change of 0.2 of its thickness: 0.35 per inch.
  auto s = make_state(10.0f,
                      {{1, 4.0f}, {1, 25.0f}, {3, 12.0f, 0.43f, 0.37f, 0.25f, 1e-7f}, {1, 12.0f}});
  layer_soil_characteristics(*s);
  setup_profile(*s);
  SNOCOEF(*s);
  auto& g = s->segs;
  for (int i = 1; i <= g.seg_count; ++i) {
    g.seg_water_d[i] = 0.25 * g.seg_thickness_d[i];
    g.seg_change_copy_d[i] = 0.2 * g.seg_thickness_d[i];
    // A decoy: the shares must come from the copy of the change. Half of this 1.0 added to each
    // segment instead would miss the expected contents.
    g.seg_change_d[i] = 1.0;
    g.seg_prev_change_d[i] = 1.0;
  }
  // A content no layer may keep: layers 1 to 4 get new values and the unused ones 0.
  for (int j = 1; j <= kMaxLayers; ++j) s->layers.layer_start_water[j] = 9.0f;
  // Set after setup_profile, so that only the SETUPS call below runs with this option.
  s->site.moisture_option = 2;
  s->day.surface_excess = 1.0f;
  float ex[5] = {1, 1, 1, 1, 1};
  SETUPS(*s, s->layers.layer_start_water, g.seg_change_d, g.seg_prev_change_d, ex[0], ex[1], ex[2],
         ex[3], ex[4]);

  const auto& w = s->layers.layer_start_water;
  // Layer 1 gets 0.35 x 4 = 1.4. Segment 4 is divided between layers 1 and 2 by the thickness each
  // has in it; given whole to either, it would put both sums out. Layer 2 has 6 inches in the zone
  // and 19 below, about 8.75 in all.
  EXPECT_NEAR(w[1], 0.35f * 4.0f, 2e-6f);
  EXPECT_NEAR(w[2], 0.35f * (25.0f - 0.0002f), 1e-5f);  // the zone bottom gap is in no segment
  // Comes to 5.16, porosity times thickness, not the 9 put in above nor the 0.35 per inch of the
  // segments.
  EXPECT_FLOAT_EQ(w[3], 0.43f * 12.0f);                 // liners keep their start content
  EXPECT_NEAR(w[4], 0.35f * 12.0f, 2e-6f);
  for (int j = 5; j <= kMaxLayers; ++j) EXPECT_EQ(w[j], 0.0f) << j;
  for (int i = 1; i <= kMaxSegments; ++i) {
    EXPECT_EQ(g.seg_change_copy_d[i], 0.0) << i;
    EXPECT_EQ(g.seg_change_d[i], 0.0) << i;
    EXPECT_EQ(g.seg_prev_change_d[i], 0.0) << i;
  }
  for (float e : ex) EXPECT_EQ(e, 0.0f);
  EXPECT_EQ(s->day.surface_excess, 0.0f);
}

}  // namespace
}  // namespace lysim::testing
