// Recirculated drainage: gathered by receiving layer, tallied, and spread
// over the receiving layer's segments for the next day's drainage.
#include <gtest/gtest.h>

#include "subsurface/subsurface.hpp"

namespace lysim::testing {
namespace {

// A 10-inch evaporative zone over five layers:
//   layer 1:  0 ..  8 in, segments 1..6 (segment 6 reaches 8.33 in)
//   layer 2:  8 .. 20 in, segments 6..8
//   layer 3: 20 .. 50 in, segments 9 (12 in) and 10 (18 in)
//   layer 4: 50 .. 56 in, segment 11
//   layer 5: 56 .. 80 in, segments 12 and 13
SimulationState five_layer_profile() {
  SimulationState s;
  s.site.layer_count = 5;
  const double thickness[] = {0.2777777777777778,
                              1.3888888888888888,
                              1.6666666666666667,
                              1.6666666666666667,
                              1.6666666666666667,
                              1.6666666666666667,
                              1.666666666666666,
                              10.0,
                              12.0,
                              18.0,
                              6.0,
                              12.0,
                              12.0};
  for (int i = 1; i <= 13; ++i) s.segs.seg_thickness_d[i] = thickness[i - 1];
  s.segs.seg_count = 13;
  const float layer_thickness[] = {8, 12, 30, 6, 24};
  const int first[] = {1, 6, 9, 11, 12}, last[] = {6, 8, 10, 11, 13};
  for (int l = 1; l <= 5; ++l) {
    s.layers.thickness[l] = layer_thickness[l - 1];
    s.layers.layer_first_seg[l] = first[l - 1];
    s.layers.layer_last_seg[l] = last[l - 1];
  }
  return s;
}

void recirculate(SimulationState& s, int k, int from, float percent, int to, double drained) {
  s.sub.subprofile_drain_layer[k] = from;
  s.layers.recirc_percent[from] = percent;
  s.layers.recirc_target_layer[from] = to;
  s.sub.recirc_drained[k] = drained;
}

TEST(RECIRC, SpreadsOverZoneAndDeeperSegments) {
  SimulationState s = five_layer_profile();
  recirculate(s, 1, 3, 50, 2, 0.3);
  recirculate(s, 2, 4, 20, 2, 0.1);  // a second source into layer 2: shares add up
  recirculate(s, 3, 5, 10, 1, 0.2);
  recirculate(s, 5, 2, 30, 3, 0.06);
  for (int l = 1; l <= 3; ++l) s.layers.receives_recirc[l] = 1;
  s.segs.seg_recirc_in[12] = 9.0;  // yesterday's value is cleared

  RECIRC(s, 7);

  EXPECT_DOUBLE_EQ(s.day.recirc_in_today[1], 0.2);
  EXPECT_DOUBLE_EQ(s.day.recirc_in_today[2], 0.3 + 0.1);
  EXPECT_DOUBLE_EQ(s.day.recirc_in_today[3], 0.06);
  EXPECT_EQ(s.year.monthly_recirc_in[2][7], 0.4000000059604645f);
  EXPECT_EQ(s.year.annual_recirc_in[2], 0.4000000059604645f);
  EXPECT_EQ(s.cell.peak_recirc_in[2], 0.4f);
  EXPECT_EQ(s.cell.peak_recirc_in[1], 0.2f);

  // Layer 1 gives its last segment the remainder; layer 2 begins inside
  // segment 6, which takes the part of it inside the layer on top of layer
  // 1's share; layer 3 (below the zone) is strictly proportional.
  const double expected[] = {0.006944444444444445,
                             0.034722222222222224,
                             0.04166666666666667,
                             0.04166666666666667,
                             0.04166666666666667,
                             0.04444444328546524,
                             0.055555555555555546,
                             0.3333333492279053,
                             0.024,
                             0.036000000000000004,
                             0.0,
                             0.0,
                             0.0};
  for (int i = 1; i <= 13; ++i) {
    EXPECT_NEAR(s.segs.seg_recirc_in[i], expected[i - 1], 1e-15) << "segment " << i;
  }
}

TEST(RECIRC, ZeroPercentAndUnmarkedLayersGiveNoSegmentInflow) {
  SimulationState s = five_layer_profile();
  recirculate(s, 1, 3, 0, 2, 5.0);  // drained but no percentage: nothing
  recirculate(s, 2, 4, 20, 5, 0.1);
  s.layers.receives_recirc[2] = 1;  // layer 5 not marked as receiving

  RECIRC(s, 1);

  EXPECT_EQ(s.day.recirc_in_today[2], 0.0);
  EXPECT_DOUBLE_EQ(s.day.recirc_in_today[5], 0.1);
  EXPECT_EQ(s.cell.peak_recirc_in[5], 0.1f);
  for (int i = 1; i <= 13; ++i) EXPECT_EQ(s.segs.seg_recirc_in[i], 0.0) << "segment " << i;
}

TEST(RECIRC, LayerInsideOneZoneSegmentTakesTheWholeValue) {
  SimulationState s = five_layer_profile();
  s.layers.thickness[1] = 8.5f;  // layer 2 from 8.5 to 9.5 in: inside segment 7
  s.layers.thickness[2] = 1.0f;
  s.layers.layer_last_seg[1] = 7;
  s.layers.layer_first_seg[2] = 7;
  s.layers.layer_last_seg[2] = 7;
  recirculate(s, 1, 3, 50, 2, 0.25);
  s.layers.receives_recirc[2] = 1;

  RECIRC(s, 3);

  EXPECT_EQ(s.segs.seg_recirc_in[7], 0.25);
  EXPECT_EQ(s.segs.seg_recirc_in[6], 0.0);
}

}  // namespace
}  // namespace lysim::testing
