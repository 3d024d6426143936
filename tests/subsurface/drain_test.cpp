// A day of drainage of one subprofile: saturation excess, liners, lateral
// drainage and the water balance of the routing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "segment_builder.hpp"
#include "subsurface/subsurface.hpp"
#include "support/checks.hpp"

namespace lysim::testing {
namespace {

using testing::set_segment;
using testing::Soil;
using testing::stored_water;

const Soil kLoam{0.46, 0.23, 0.12, 0.03, 12.6, 0.25, 11.0};
const Soil kSand{0.417, 0.045, 0.018, 0.01, 340.0, 0.59, 7.3};
const Soil kClay{0.427, 0.418, 0.367, 0.1, 0.0034, 0.13, 37.0};

// ---- saturation excess -------------------------------------------------

struct ProfilSegment {
  double start, change, flow_in;
};

TEST(PROFIL, OverflowPassesUpward) {
  // Three segments with saturation 4 (no previous change). End-of-step water
  // 3.5, 4.5, 4.5 from the top.
  SimulationState s;
  const ProfilSegment seg[] = {{3.0, 0.5, 2.0}, {3.5, 1.0, 1.5}, {4.0, 0.5, 0.5}};
  for (int m = 8; m <= 10; ++m) {
    set_segment(s, m, 10.0, Soil{0.4, 0.2, 0.1, 0.02, 1, 0.3, 10}, 1, 1, 0.0);
    s.segs.seg_start_water_d[m] = seg[m - 8].start;
    s.segs.seg_change_d[m] = seg[m - 8].change;
    s.segs.seg_water_d[m] = seg[m - 8].start + seg[m - 8].change / 2;
    s.segs.boundary_flow_d[m] = seg[m - 8].flow_in;
  }
  double excess = -1;
  PROFIL(s, excess, 8, 10);
  // segment 10 overflows by 0.5, segment 9 then by 1.0, segment 8 by 0.5
  EXPECT_DOUBLE_EQ(excess, 0.5);
  const double change[] = {1.0, 0.5, 0.0}, water[] = {3.5, 3.75, 4.0}, flow[] = {1.5, 0.5, 0.0};
  for (int m = 8; m <= 10; ++m) {
    EXPECT_DOUBLE_EQ(s.segs.seg_change_d[m], change[m - 8]) << m;
    EXPECT_DOUBLE_EQ(s.segs.seg_water_d[m], water[m - 8]) << m;
    EXPECT_DOUBLE_EQ(s.segs.boundary_flow_d[m], flow[m - 8]) << m;
    // and they start the next step
    EXPECT_EQ(s.segs.seg_prev_change_d[m], s.segs.seg_change_d[m]) << m;
    EXPECT_EQ(s.segs.seg_start_water_d[m], s.segs.seg_water_d[m]) << m;
  }
}

TEST(PROFIL, SegmentWithRoomKeepsTheOverflowFromBelow) {
  SimulationState s;
  const ProfilSegment seg[] = {{2.0, 0.5, 2.0}, {3.5, 1.0, 1.5}, {4.0, 0.5, 0.5}};
  for (int m = 8; m <= 10; ++m) {
    set_segment(s, m, 10.0, Soil{0.4, 0.2, 0.1, 0.02, 1, 0.3, 10}, 1, 1, 0.0);
    s.segs.seg_start_water_d[m] = seg[m - 8].start;
    s.segs.seg_change_d[m] = seg[m - 8].change;
    s.segs.seg_water_d[m] = seg[m - 8].start + seg[m - 8].change / 2;
    s.segs.boundary_flow_d[m] = seg[m - 8].flow_in;
  }
  double excess = -1;
  PROFIL(s, excess, 8, 10);
  EXPECT_EQ(excess, 0.0);
  EXPECT_DOUBLE_EQ(s.segs.seg_change_d[8], 1.5);  // 0.5 + the 1.0 refused below
  EXPECT_DOUBLE_EQ(s.segs.seg_water_d[8], 2.75);
  EXPECT_DOUBLE_EQ(s.segs.boundary_flow_d[8], 2.0);
  EXPECT_DOUBLE_EQ(s.segs.boundary_flow_d[9], 0.5);
}

// ---- one subprofile below the top one (segments 8..) ------------------

struct DayResult {
  double lateral = -1, percolation = -1, head = -1;
  float excess = -1;
};

DayResult drain_day(SimulationState& s, int k, float inflow) {
  DayResult r;
  const auto& sp = s.sub;
  DRAIN(s, inflow, r.lateral, r.percolation, r.head, r.excess, k, sp.subprofile_first_seg[k],
        sp.subprofile_bottom_seg[k], sp.subprofile_first_layer[k], sp.subprofile_last_layer[k]);
  return r;
}

void set_bounds(SimulationState& s, int k, int first_seg, int bottom_seg, int first_layer,
                int last_layer, int steps) {
  s.sub.subprofile_first_seg[k] = first_seg;
  s.sub.subprofile_bottom_seg[k] = bottom_seg;
  s.sub.subprofile_first_layer[k] = first_layer;
  s.sub.subprofile_last_layer[k] = last_layer;
  s.sub.drain_steps[k] = steps;
}

TEST(DRAIN, DrainageLayerTwoLayersAboveTheLiner) {
  // Layer 2 drains laterally (200 ft at 2 %); layer 3, a vertical percolation
  // layer without drainage length or slope, lies between it and the soil
  // liner 4. The lateral rate is that of layer 2; one step per day.
  SimulationState s;
  s.segs.seg_count = 10;
  s.layers.layer_type[2] = 2;
  s.layers.drain_length[2] = 200.0f;
  s.layers.drain_slope[2] = 2.0f;
  s.layers.layer_type[3] = 1;
  s.layers.layer_type[4] = 3;
  s.sub.subprofile_drain_layer[2] = 2;
  s.sub.subprofile_liner_layer[2] = 4;
  set_bounds(s, 2, 8, 10, 2, 4, 1);
  set_segment(s, 8, 12.0, Soil{0.45, 0.1, 0.05, 0.02, 100.0, 0.5, 5.0}, 2, 2, 3.3 / 12.0);
  s.segs.seg_water_d[8] = 3.3;
  set_segment(s, 9, 6.0, Soil{0.4, 0.2, 0.1, 0.02, 5.0, 0.3, 10.0}, 3, 1, 0.4);
  set_segment(s, 10, 24.0, Soil{0.43, 0.42, 0.36, 0.1, 0.01, 0.13, 37.0}, 4, 3, 0.43);

  const DayResult r = drain_day(s, 2, 0.0f);

  // head 6 + 6 = 12 in; k_lat = (5*6 + 100*6)/12 = 52.5 in/day;
  // lateral rate of layer 2 from the iterated drainage equation
  EXPECT_NEAR(r.head, 12.0, 1e-12);
  EXPECT_EQ(r.lateral, 0.010565218295375302);
  EXPECT_NEAR(r.percolation, (12.0 + 24.0) * 0.01 / 24.0, 1e-15);
}

TEST(DRAIN, SaturatedSubprofileReturnsItsInflow) {
  SimulationState s;
  s.segs.seg_count = 10;
  set_bounds(s, 2, 8, 10, 2, 3, 4);
  set_segment(s, 8, 12.0, kLoam, 2, 1, kLoam.porosity);
  set_segment(s, 9, 6.0, kLoam, 2, 1, kLoam.porosity);
  set_segment(s, 10, 24.0, Soil{0.43, 0.42, 0.36, 0.1, 0.0, 0.13, 37.0}, 3, 3, 0.43);

  const DayResult r = drain_day(s, 2, 1.0f);

  EXPECT_NEAR(r.excess, 1.0f, 1e-6);
  EXPECT_EQ(r.percolation, 0.0);
  EXPECT_EQ(r.lateral, 0.0);
  EXPECT_NEAR(stored_water(s, 8, 9), 18.0 * kLoam.porosity, 1e-12);
}

TEST(DRAIN, NoHeadNoLeakageNorLateralDrainage) {
  SimulationState s;
  s.segs.seg_count = 10;
  s.layers.drain_length[2] = 100.0f;
  s.layers.drain_slope[2] = 2.0f;
  s.sub.subprofile_drain_layer[2] = 2;
  set_bounds(s, 2, 8, 10, 2, 3, 4);
  set_segment(s, 8, 12.0, kLoam, 2, 2, kLoam.wilting_point);
  set_segment(s, 9, 6.0, kLoam, 2, 2, kLoam.wilting_point);
  set_segment(s, 10, 24.0, kClay, 3, 3, kClay.porosity);

  const DayResult r = drain_day(s, 2, 0.0f);

  EXPECT_EQ(r.head, 0.0);
  EXPECT_EQ(r.percolation, 0.0);
  EXPECT_EQ(r.lateral, 0.0);
  EXPECT_EQ(r.excess, 0.0f);
  EXPECT_DOUBLE_EQ(stored_water(s, 8, 9), 18.0 * kLoam.wilting_point);
}

TEST(DRAIN, LinerHeadIsTheMeanOfTheStepHeads) {
  // A tight liner (no leakage) and no drainage layer: the water above field
  // capacity stays and every one of the 4 steps sees a head of 5 inches.
  SimulationState s;
  s.segs.seg_count = 12;
  set_bounds(s, 2, 8, 9, 2, 3, 4);
  set_segment(s, 8, 10.0, Soil{0.4, 0.2, 0.1, 0.02, 5.0, 0.3, 10.0}, 2, 1, 0.3);
  set_segment(s, 9, 24.0, Soil{0.43, 0.42, 0.36, 0.1, 0.0, 0.13, 37.0}, 3, 3, 0.43);

  const DayResult r = drain_day(s, 2, 0.0f);

  EXPECT_DOUBLE_EQ(r.head, 5.0);
  EXPECT_EQ(r.percolation, 0.0);
  EXPECT_DOUBLE_EQ(s.segs.seg_water_d[8], 3.0);
}

TEST(DRAIN, SingleLayerSubprofileDrainsFreely) {
  // The bottom segment is typed as a liner, but a subprofile of one layer
  // has no liner: its bottom segment drains and no head is computed.
  SimulationState s;
  s.segs.seg_count = 12;
  s.layers.drain_length[4] = 100.0f;
  s.layers.drain_slope[4] = 2.0f;
  s.sub.subprofile_drain_layer[2] = 4;
  set_bounds(s, 2, 11, 12, 4, 4, 4);
  set_segment(s, 11, 12.0, kSand, 4, 1, 0.35);
  set_segment(s, 12, 12.0, kSand, 4, 3, 0.35);
  const double before = stored_water(s, 11, 12);

  const DayResult r = drain_day(s, 2, 0.5f);

  EXPECT_EQ(r.head, 0.0);
  EXPECT_EQ(r.lateral, 0.0);
  EXPECT_GT(r.percolation, 0.0);
  EXPECT_LT(s.segs.seg_water_d[12], 12.0 * 0.35);
  EXPECT_NEAR(0.5 - (stored_water(s, 11, 12) - before) - r.percolation - r.excess, 0.0, 1e-6);
}

// ---- the water balance of a month --------------------------------------

// Subprofile 1: a 10-inch evaporative zone (segments 1..7) and the rest of
// loam layer 1 (segment 8), sand drainage layer 2 (segment 9) and liner
// layer 3 (segment 10). Subprofile 2: loam layer 4 (segments 11, 12) at
// the bottom of the profile.
SimulationState two_subprofile_profile(bool membrane) {
  SimulationState s;
  s.site.layer_count = 4;
  s.segs.seg_count = 12;
  const double zone[] = {10.0 / 36, 50.0 / 36, 10.0 / 6, 10.0 / 6, 10.0 / 6, 10.0 / 6};
  double zone_sum = 0;
  for (int i = 1; i <= 6; ++i) {
    set_segment(s, i, zone[i - 1], kLoam, 1, 1, 0.3);
    zone_sum += zone[i - 1];
  }
  set_segment(s, 7, 10.0 - zone_sum, kLoam, 1, 1, 0.3);
  set_segment(s, 8, 10.0, kLoam, 1, 1, 0.3);
  set_segment(s, 9, 12.0, kSand, 2, 2, 0.1);
  set_segment(s, 11, 12.0, kLoam, 4, 1, 0.3);
  set_segment(s, 12, 18.0, kLoam, 4, 1, 0.3);
  s.layers.layer_type[1] = 1;
  s.layers.layer_type[2] = 2;
  s.layers.drain_length[2] = 150.0f;
  s.layers.drain_slope[2] = 3.0f;
  s.layers.sat_conductivity[2] = 0.01f;  // cm/s, contact soil of a membrane
  s.layers.layer_type[4] = 1;
  if (membrane) {
    s.layers.layer_type[3] = 4;
    s.layers.thickness[3] = 0.06f;
    s.layers.sat_conductivity[3] = 2e-13f;
    s.layers.pinhole_density[3] = 2;
    s.layers.install_defects[3] = 4;
    // proxy segment copied from the sand above
    set_segment(s, 10, 12.0, kSand, 3, 7, kSand.field_capacity);
    s.segs.seg_layer[10] = 2;
    s.sub.subprofile_fml_quality[1] = 4;
    s.sub.subprofile_liner_case[1] = 2;
  } else {
    s.layers.layer_type[3] = 3;
    set_segment(s, 10, 24.0, kClay, 3, 3, kClay.porosity);
  }
  s.sub.subprofile_drain_layer[1] = 2;
  s.sub.subprofile_liner_layer[1] = 3;
  s.sub.subprofile_liner_layer[2] = 4;
  set_bounds(s, 1, 1, 10, 1, 3, 24);
  set_bounds(s, 2, 11, 12, 4, 4, 4);
  for (int i = 1; i <= 7; ++i) s.segs.seg_et_extraction[i] = 0.01f;
  s.segs.seg_recirc_in[8] = 0.05;
  return s;
}

class MonthOfDrainage : public ::testing::TestWithParam<bool> {};

TEST_P(MonthOfDrainage, InflowEqualsStorageChangePlusOutflows) {
  SimulationState s = two_subprofile_profile(GetParam());
  const float inflow[] = {1.5f, 0, 0,    2.5f, 0.3f, 0,    0, 0, 4.0f, 0.2f, 0, 0,    6.0f, 0, 0,
                          0,    0, 0.8f, 0,    0,    3.0f, 0, 0, 0,    0,    0, 0.1f, 0,    0, 0};
  const double liner_water = s.segs.seg_water_d[10];
  double total_lateral = 0, total_head = 0;
  float carried2 = 0;
  for (float in1 : inflow) {
    const double before1 = stored_water(s, 1, 9);
    const DayResult r1 = drain_day(s, 1, in1);
    const double extracted = 7 * static_cast<double>(0.01f);
    const double balance1 = in1 + 0.05 - (stored_water(s, 1, 9) - before1) - r1.percolation -
                            r1.lateral - r1.excess - extracted;
    EXPECT_NEAR(balance1, 0.0, 2e-6);

    // the driver feeds the percolation and yesterday's excess to subprofile 2
    const float in2 = static_cast<float>(r1.percolation) + carried2;
    const double before2 = stored_water(s, 11, 12);
    const DayResult r2 = drain_day(s, 2, in2);
    carried2 = r2.excess;
    const double balance2 = in2 - (stored_water(s, 11, 12) - before2) - r2.percolation - r2.excess;
    EXPECT_NEAR(balance2, 0.0, 2e-6);
    EXPECT_EQ(r2.head, 0.0);
    EXPECT_EQ(r2.lateral, 0.0);

    total_lateral += r1.lateral;
    total_head += r1.head;
  }
  // the liner segment itself never changes; the month did build a head
  EXPECT_EQ(s.segs.seg_water_d[10], liner_water);
  EXPECT_EQ(s.segs.seg_change_d[10], 0.0);
  EXPECT_GT(total_lateral, 0.0);
  EXPECT_GT(total_head, 0.0);
  // the day's last change is kept for evapotranspiration
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(s.segs.seg_change_copy_d[i], s.segs.seg_change_d[i]);
}

INSTANTIATE_TEST_SUITE_P(SoilAndMembraneLiner, MonthOfDrainage, ::testing::Values(false, true));

// ---- three subprofiles over twenty days ---------------------------------

// Subprofile 1: a 10-inch evaporative zone (segments 1..7, layers 1 and 2),
// the rest of layer 2 (segment 8, conductivity varied), drainage layer 3
// (segment 9, thickness varied) on soil liner 4 (segment 10). Subprofile 2:
// layer 5 (segment 11), sand drainage layer 6 (segment 12) on membrane 7
// (proxy segment 13 copied from the sand). Subprofile 3: layer 8 (segments
// 14, 15) at the bottom. Rain, extraction, recirculation and frozen days
// make every branch of the routing, the liner rates and the saturation
// excess occur somewhere in the run.
struct RoutingCase {
  const char* name;
  int quality, contact_case;
  double ks8;
  float slope3, length6, slope6;
  double liner_ks;  // cm/s
  int drain_layer1;
  double thickness9;
  // 20-day sums: lateral drainage, percolation and head of subprofiles 1
  // and 2, percolation of subprofile 3; then the water left in segments 1..15
  double sums[8];
};

SimulationState routing_profile(const RoutingCase& c) {
  SimulationState s;
  const Soil loam{0.463, 0.232, 0.116, 0.027, 12.6, 0.25, 11.1};
  const Soil sand{0.437, 0.062, 0.024, 0.02, 340.16, 0.59, 7.3};
  const Soil silt{0.5, 0.28, 0.13, 0.03, 5.0, 0.3, 20.0};
  const Soil clay{0.427, 0.418, 0.367, 0.1, c.liner_ks * 34016.0, 0.13, 37.0};
  Soil loam8 = loam;
  loam8.ks = c.ks8;
  const double zone[] = {10.0 / 36, 5 * 10.0 / 36, 10.0 / 6, 10.0 / 6, 10.0 / 6, 10.0 / 6};
  double zone_sum = 0;
  for (int i = 1; i <= 6; ++i) {
    set_segment(s, i, zone[i - 1], loam, i <= 5 ? 1 : 2, 1, i <= 4 ? 0.3 : 0.2);
    zone_sum += zone[i - 1];
  }
  set_segment(s, 7, 10.0 - zone_sum, loam, 2, 1, 0.2);
  set_segment(s, 8, 12.0, loam8, 2, 1, 0.3);
  set_segment(s, 9, c.thickness9, sand, 3, 2, 0.1);
  set_segment(s, 10, 24.0, clay, 4, 3, 0.427);
  set_segment(s, 11, 10.0, loam, 5, 1, 0.3);
  set_segment(s, 12, 12.0, sand, 6, 2, 0.1);
  set_segment(s, 13, 12.0, sand, 7, 7, 0.062);
  s.segs.seg_layer[13] = 6;
  set_segment(s, 14, 12.0, silt, 8, 1, 0.35);
  set_segment(s, 15, 8.0, silt, 8, 1, 0.35);
  s.segs.seg_count = 15;
  s.site.layer_count = 8;
  const int type[] = {1, 1, 2, 3, 1, 2, 4, 1};
  const float thickness[] = {8, 14, static_cast<float>(c.thickness9), 24, 10, 12, 0.06f, 20};
  const float ks[] = {3.7e-4f, 3.7e-4f, 0.01f,  static_cast<float>(c.liner_ks),
                      3.7e-4f, 0.01f,   2e-13f, 1.5e-4f};
  for (int l = 1; l <= 8; ++l) {
    s.layers.layer_type[l] = type[l - 1];
    s.layers.thickness[l] = thickness[l - 1];
    s.layers.sat_conductivity[l] = ks[l - 1];
  }
  s.layers.drain_slope[3] = c.slope3;
  s.layers.drain_length[3] = 150.0f;
  s.layers.drain_slope[6] = c.slope6;
  s.layers.drain_length[6] = c.length6;
  s.layers.pinhole_density[7] = 2;
  s.layers.install_defects[7] = 4;
  s.layers.geotextile_transmissivity[7] = 0.02f;
  s.sub.subprofile_drain_layer[1] = c.drain_layer1;
  s.sub.subprofile_drain_layer[2] = 6;
  s.sub.subprofile_liner_layer[1] = 4;
  s.sub.subprofile_liner_layer[2] = 7;
  s.sub.subprofile_liner_layer[3] = 8;
  s.sub.subprofile_fml_quality[2] = c.quality;
  s.sub.subprofile_liner_case[2] = c.contact_case;
  set_bounds(s, 1, 1, 10, 1, 4, 6);
  set_bounds(s, 2, 11, 13, 5, 7, 4);
  set_bounds(s, 3, 14, 15, 8, 8, 3);
  s.segs.seg_recirc_in[8] = 0.02;
  s.segs.seg_recirc_in[11] = 0.01;
  return s;
}

void PrintTo(const RoutingCase& c, std::ostream* os) { *os << c.name; }

class TwentyDays : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(TwentyDays, SumsOfTheDailyResults) {
  const RoutingCase& c = GetParam();
  SimulationState s = routing_profile(c);
  const float rain[] = {0.0f, 2.5f, 4.0f, 0.0f, 0.0f, 6.0f, 3.0f, 0.1f, 0.0f, 0.0f,
                        5.5f, 0.0f, 0.0f, 0.2f, 0.0f, 8.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  double lateral[3] = {}, percolation[4] = {}, head[3] = {};
  float carried[4] = {};
  for (int day = 1; day <= 20; ++day) {
    for (int i = 1; i <= 7; ++i)
      s.segs.seg_et_extraction[i] = static_cast<float>(0.02 + 0.003 * ((day * 7 + i) % 5));
    s.surface.soil_frozen = (day == 4 || day == 5 || day == 12) ? 1 : 0;
    double from_above = 0;
    for (int k = 1; k <= 3; ++k) {
      // as the driver does: yesterday's excess joins the percolation from above
      const float inflow = k == 1 ? rain[day - 1] : static_cast<float>(from_above + carried[k]);
      const DayResult r = drain_day(s, k, inflow);
      carried[k] = r.excess;
      from_above = r.percolation;
      percolation[k] += r.percolation;
      if (k < 3) {
        lateral[k] += r.lateral;
        head[k] += r.head;
      }
    }
  }
  double water = 0;
  for (int i = 1; i <= 15; ++i) water += s.segs.seg_water_d[i];
  const double got[8] = {lateral[1],     percolation[1], head[1],        lateral[2],
                         percolation[2], head[2],        percolation[3], water};
  for (int j = 0; j < 8; ++j) EXPECT_EQ(got[j], c.sums[j]) << "sum " << j;
}

// Expected sums from an independent step-by-step computation of the routing
// (64-bit flows, the 32-bit working values rounded where they are held).
INSTANTIATE_TEST_SUITE_P(
    Routing, TwentyDays,
    ::testing::Values(RoutingCase{"composite_contact_good_placement",
                                  3,
                                  3,
                                  0.3,
                                  3.0f,
                                  100.0f,
                                  2.0f,
                                  1e-07,
                                  3,
                                  2.0,
                                  {0.2810277567880076, 0.09430711224404884, 185.38414095048572,
                                   0.3078920830764088, 0.4006560146002999, 27.165032348495803,
                                   1.4155010641299937, 31.06384938684337}},
                      RoutingCase{"geotextile_soil_above_membrane",
                                  6,
                                  6,
                                  0.3,
                                  3.0f,
                                  10.0f,
                                  10.0f,
                                  1e-05,
                                  0,
                                  12.0,
                                  {0.0, 10.95027786594079, 325.3134561158933, 10.583360924512155,
                                   0.1934062748502392, 18.85441153156742, 1.3896845656798478,
                                   33.62590002748826}},
                      RoutingCase{"perfect_contact_flat_drainage_layer",
                                  1,
                                  2,
                                  0.3,
                                  0.0f,
                                  10.0f,
                                  10.0f,
                                  1e-07,
                                  3,
                                  1.5,
                                  {0.0611605106069123, 0.0963101213024853, 199.51637795732813,
                                   1.0855508675592718, 0.0006125746017960263, 1.933924671132389,
                                   1.405862395442965, 30.15989170035867}},
                      RoutingCase{"free_flow_holes",
                                  4,
                                  1,
                                  0.3,
                                  1.0f,
                                  30.0f,
                                  5.0f,
                                  1e-06,
                                  3,
                                  3.0,
                                  {0.15617889998052634, 0.7056580597964481, 143.34668339299844,
                                   0.3295925527419964, 0.9805064156342335, 3.4968823647969915,
                                   1.8177760503776428, 31.472440083133552}},
                      RoutingCase{"soil_above_membrane_bad_placement",
                                  5,
                                  4,
                                  0.3,
                                  0.5f,
                                  30.0f,
                                  5.0f,
                                  1e-06,
                                  3,
                                  3.0,
                                  {0.11445044742789766, 0.7070261983750786, 143.63371857224948,
                                   0.06324856731091441, 1.2859738567351973, 0.8971376225527529,
                                   2.0370857919203567, 31.524269979292768}}),
    testing::CaseName());

}  // namespace
}  // namespace lysim::testing
