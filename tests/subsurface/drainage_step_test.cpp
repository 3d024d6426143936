// One drainage time step: lower limits, gravity drainage, the conductivity
// limits above a drainage layer and the segment on a liner. Expected values
// by hand or from an independent computation of the step (64-bit flows,
// 32-bit lower limits).
#include <gtest/gtest.h>

#include <limits>

#include "segment_builder.hpp"
#include "subsurface/drainage_step.hpp"

namespace lysim::testing {
namespace {

using testing::set_segment;
using testing::Soil;

struct StepInputs {
  StepTable extraction, sub_inflow, recirc;
};

// Storages given directly (inches), as a hand calculation would.
void set_storages(SimulationState& s, int i, double thk, double sat, double fc, double wp,
                  double res, double ks, double lambda, double psib, int owner, double start,
                  double prev) {
  set_segment(s, i, thk, Soil{0, 0, 0, 0, ks, lambda, psib}, owner, 1, 0.0);
  s.segs.seg_sat_storage_d[i] = sat;
  s.segs.seg_fc_storage_d[i] = fc;
  s.segs.seg_wp_storage_d[i] = wp;
  s.segs.seg_residual_storage_d[i] = res;
  s.segs.seg_start_water_d[i] = start;
  s.segs.seg_prev_change_d[i] = prev;
}

TEST(AVROUT, FrozenZoneHoldsWaterUpToSaturation) {
  const struct {
    double start;
    int frozen;
    double outflow;
  } cases[] = {
      // frozen: the lower limit is saturation (a 32-bit value), only the surplus leaves
      {0.9, 1, 0.9 - static_cast<double>(0.8f)},
      {0.7, 1, 0.0},
      // not frozen: lower limit field capacity, Newton step capped by the available water
      {0.9, 0, 0.4},
      {0.7, 0, 0.7 - 0.5},
  };
  for (const auto& c : cases) {
    SimulationState s;
    s.segs.seg_count = 8;
    s.surface.soil_frozen = c.frozen;
    set_storages(s, 1, 2.0, 0.8, 0.5, 0.2, 0.05, 10.0, 0.5, 10.0, 1, c.start, 0.0);
    s.segs.boundary_flow_d[1] = 0;
    StepInputs in;
    AVROUT(s, in.extraction, in.sub_inflow, in.recirc, 0.25, LinerKind::None, false, 1, 1, 1, 1, 0,
           0);
    EXPECT_NEAR(s.segs.boundary_flow_d[2], c.outflow, 1e-15)
        << "start " << c.start << " frozen " << c.frozen;
    // change and mid-step water follow the final flows
    EXPECT_EQ(s.segs.seg_change_d[1], -s.segs.boundary_flow_d[2]);
    EXPECT_EQ(s.segs.seg_water_d[1], c.start + s.segs.seg_change_d[1] / 2);
  }
}

TEST(AVROUT, BottomSegmentOfTheProfile) {
  // Segment 8 is the profile's last: with inflow its lower limit is the
  // wilting point, without it field capacity.
  const struct {
    const char* name;
    double ks, inflow, start, prev, outflow;
  } cases[] = {
      {"conductivity at the lower limit exceeds the available water: all passes", 1e6, 0.05, 0.7,
       0.02, 0.7 + 0.02 / 2 + 0.05 - static_cast<double>(0.2f)},
      {"at or below the lower limit: nothing passes", 1.0, 0.0, 0.45, 0.0, 0.0},
      {"Newton iteration", 1.0, 0.05, 0.7, 0.02, 0.08661834123412965},
  };
  for (const auto& c : cases) {
    SimulationState s;
    s.segs.seg_count = 8;
    set_storages(s, 8, 2.0, 0.8, 0.5, 0.2, 0.0, c.ks, 0.5, 10.0, 1, c.start, c.prev);
    s.segs.boundary_flow_d[8] = c.inflow;
    StepInputs in;
    AVROUT(s, in.extraction, in.sub_inflow, in.recirc, 0.25, LinerKind::None, false, 8, 8, 8, 2, 0,
           0);
    EXPECT_DOUBLE_EQ(s.segs.boundary_flow_d[9], c.outflow) << c.name;
  }
}

TEST(AVROUT, SuctionLowerLimitAndConductivityLimitAboveDrainageLayer) {
  // Segment 8 drains freely down to the water content at the suction of the
  // drier segment 9. With layer 2 as drainage layer, segment 9 (layer 1,
  // 0.4 in/day) limits what segment 8 may pass to
  // Ks9 * dt * (Se8 * thk8 / thk9 + 1).
  const struct {
    int drain_layer;
    double outflow;
  } cases[] = {
      {0, 1.5895914912223814},  // 0.3*6 + 0.5 - LL, LL = 0.7104085 (32-bit)
      {2, 0.1325581431388855},
  };
  for (const auto& c : cases) {
    SimulationState s;
    s.segs.seg_count = 10;
    s.sub.subprofile_drain_layer[2] = c.drain_layer;
    set_segment(s, 8, 6.0, Soil{0.45, 0.25, 0.1, 0.02, 1e8, 0.3, 20.0}, 1, 1, 0.3);
    set_segment(s, 9, 12.0, Soil{0.40, 0.3, 0.15, 0.05, 0.4, 0.2, 40.0}, 1, 1, 0.2);
    set_segment(s, 10, 12.0, Soil{0.42, 0.2, 0.05, 0.01, 30.0, 0.5, 10.0}, 2, 2, 0.2);
    s.segs.seg_prev_change_d[9] = 0.01;
    s.segs.boundary_flow_d[8] = 0.5;
    StepInputs in;
    AVROUT(s, in.extraction, in.sub_inflow, in.recirc, 0.25, LinerKind::None, false, 8, 10, 10, 2,
           0, 0);
    EXPECT_DOUBLE_EQ(s.segs.boundary_flow_d[9], c.outflow) << "drain layer " << c.drain_layer;
    EXPECT_DOUBLE_EQ(s.segs.seg_change_d[8], 0.5 - c.outflow);
  }
}

TEST(AVROUT, SegmentOnTheLinerSharesAShortage) {
  // Segment 8 on liner segment 9; field capacity 1.0. Rates p = 2, q = 6
  // in/day over a quarter day ask for 2 inches.
  const struct {
    const char* name;
    double start;
    bool lateral;
    double p, q, liner_inflow;
    double out_of_8, out_of_liner;
  } cases[] = {
      {"enough water above field capacity", 4.0, true, 2, 6, 0, 2.0, 0.5},
      {"shortage shared in proportion to the rates", 1.5, true, 2, 6, 0, 0.5, 0.125},
      {"shortage without lateral drainage", 1.5, false, 4, 0, 0, 0.5, 0.5},
      {"no head: nothing leaves", 1.5, true, 0, 0, 0, 0.0, 0.0},
      {"at field capacity", 1.0, true, 2, 6, 0, 0.0, 0.0},
      {"inflow into the liner passes through", 4.0, true, 2, 6, 0.01, 2.0, 0.51},
  };
  for (const auto& c : cases) {
    SimulationState s;
    s.segs.seg_count = 12;
    set_storages(s, 8, 10.0, 4.0, 1.0, 0.5, 0.1, 50.0, 0.4, 10.0, 2, c.start, 0.0);
    s.segs.boundary_flow_d[8] = 0;
    StepInputs in;
    in.sub_inflow[9] = c.liner_inflow;
    AVROUT(s, in.extraction, in.sub_inflow, in.recirc, 0.25, LinerKind::Soil, c.lateral, 8, 8, 9, 2,
           c.p, c.q);
    EXPECT_DOUBLE_EQ(s.segs.boundary_flow_d[9], c.out_of_8) << c.name;
    EXPECT_DOUBLE_EQ(s.segs.boundary_flow_d[10], c.out_of_liner) << c.name;
  }
}

TEST(AVROUT, NonConvergenceNotedOncePerCallNamingTheLastSegment) {
  SimulationState s;
  std::string report;
  s.notes.report = &report;
  s.segs.seg_count = 12;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A conductivity that is not a number keeps the iteration from ever stopping.
  set_segment(s, 8, 6.0, Soil{0.45, 0.25, 0.1, 0.02, nan, 0.3, 20.0}, 1, 1, 0.3);
  set_segment(s, 9, 6.0, Soil{0.45, 0.25, 0.1, 0.02, nan, 0.3, 20.0}, 1, 1, 0.3);
  s.segs.boundary_flow_d[8] = 0.5;
  StepInputs in;
  AVROUT(s, in.extraction, in.sub_inflow, in.recirc, 0.25, LinerKind::None, false, 8, 9, 9, 2, 0,
         0);
  EXPECT_EQ(report, " UNSATURATED DRAINAGE ABOVE SEGMENT  9 DID NOT CONVERGE.\n");
}

}  // namespace
}  // namespace lysim::testing
