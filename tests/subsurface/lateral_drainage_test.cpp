// Head on the liner, effective lateral conductivity, lateral drainage rate
// and drainage mound. Expected values were worked out by hand or with an
// independent 32/64-bit computation of the formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "segment_builder.hpp"
#include "subsurface/subsurface.hpp"

namespace lysim::testing {
namespace {

using testing::set_segment;
using testing::Soil;

// Two segments of 10 inches above a liner: saturation 4, field capacity 2.
struct HeadCase {
  const char* name;
  double start8, start9, prev9;
  double head;
};

TEST(HEAD, SaturatedThicknessFromTheLinerUp) {
  const Soil soil{0.4, 0.2, 0.1, 0.02, 5.0, 0.3, 10.0};
  const HeadCase cases[] = {
      {"bottom segment at field capacity: no head", 4.0, 2.0, 0.0, 0.0},
      {"bottom half saturated", 4.0, 3.0, 0.0, 5.0},
      {"start water counts half the previous change", 4.0, 2.5, 1.0, 5.0},
      {"bottom saturated: head continues upward", 3.0, 4.0, 0.0, 15.0},
      {"saturated to within 0.00005 counts as full", 3.0, 4.0 - 0.000008, 0.0,
       (2.0 - 0.000008) * 10 / 2 + 5.0},
      {"short of saturation by more: stops", 3.0, 4.0 - 0.000012, 0.0, (2.0 - 0.000012) * 10 / 2},
      {"water above saturation stands on top", 3.0, 5.0, 0.0, 11.0 + 5.0},
  };
  for (const auto& c : cases) {
    SimulationState s;
    set_segment(s, 8, 10.0, soil, 1, 1, 0.0);
    set_segment(s, 9, 10.0, soil, 1, 1, 0.0);
    s.segs.seg_start_water_d[8] = c.start8;
    s.segs.seg_start_water_d[9] = c.start9;
    s.segs.seg_prev_change_d[9] = c.prev9;
    double h = -1;
    HEAD(s, h, 8, 9);
    EXPECT_NEAR(h, c.head, 1e-12) << c.name;
  }
}

TEST(LATKS, ThicknessWeightedConductivityOverTheHead) {
  SimulationState s;
  set_segment(s, 8, 10.0, Soil{0.4, 0.2, 0.1, 0.02, 2.0, 0.3, 10.0}, 1, 2, 0.3);
  set_segment(s, 9, 5.0, Soil{0.4, 0.2, 0.1, 0.02, 8.0, 0.3, 10.0}, 1, 2, 0.3);
  const struct {
    double h, k_lat;
  } cases[] = {
      {0.0, 0.0},  {3.0, 8.0},   // below the bottom segment's thickness: its own conductivity
      {5.0, 8.0},  {10.0, 5.0},  // (8*5 + 2*5) / 10
      {20.0, 3.0},               // head above both segments: (8*5 + 2*10) / 20
  };
  for (const auto& c : cases) {
    double k_lat = -1;
    LATKS(s, c.h, 8, 9, k_lat);
    EXPECT_NEAR(k_lat, c.k_lat, 1e-12) << "h = " << c.h;
  }
}

TEST(LATFLO, FlatThinAndIteratedRates) {
  const struct {
    const char* name;
    float slope, length;
    double h, k_lat, rate;
  } cases[] = {
      {"flat layer", 0.0f, 100.0f, 6.0, 20.0, 0.0008105694689270254},
      {"zero length taken as one inch", 0.0f, 0.0f, 0.5, 20.0, 8.105694689270255},
      {"reversed slope uses the flat rule", -2.0f, 100.0f, 6.0, 20.0, 0.0008105694689270254},
      {"thin saturated zone", 5.0f, 100.0f, 5.0, 10.0, 0.004156276038349298},
      {"iterated, four values", 1.0f, 100.0f, 20.0, 10.0, 0.006582785256917345},
      {"iterated, six values", 0.5f, 100.0f, 50.0, 10.0, 0.0301858128633665},
      {"no head", 2.0f, 100.0f, 0.0, 20.0, 0.0},
  };
  for (const auto& c : cases) {
    SimulationState s;
    s.layers.drain_slope[3] = c.slope;
    s.layers.drain_length[3] = c.length;
    double rate = -1;
    LATFLO(s, 3, c.h, c.k_lat, rate);
    EXPECT_DOUBLE_EQ(rate, c.rate) << c.name;
  }
}

TEST(LATFLO, StopsAfterTenValues) {
  // A head so large that y*y overflows never meets the convergence test:
  // the iteration ends on its count.
  SimulationState s;
  s.layers.drain_slope[2] = 2.0f;
  s.layers.drain_length[2] = 100.0f;
  double rate = 0;
  LATFLO(s, 2, 1e200, 10.0, rate);
  EXPECT_TRUE(std::isinf(rate));
}

TEST(MOUND, DepthAndDistanceOfTheMound) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    float r;
    double k;
    float length, slope;
    int units;
    float y_max, x_max;
  } cases[] = {
      {"no drainage", 0.0f, 10.0, 100.0f, 2.0f, 1, 0.0f, 0.0f},
      {"R below 0.25", 0.01f, 150.0, 100.0f, 2.0f, 1, 3.1331300735473633f, 21.6717472076416f},
      {"R below 0.25, power base not positive", 0.01f, 1000000.0, 100.0f, 2.0f, 1,
       0.0006000000284984708f, 0.0f},
      {"R exactly 0.25", 0.01f, 100.04000495254215, 100.0f, 2.0f, 1, 4.414776802062988f,
       26.390953063964844f},
      {"R above 0.25", 0.1f, 100.0, 100.0f, 2.0f, 1, 25.043832778930664f, 58.26028060913086f},
      {"nearly flat", 0.01f, 100.0, 100.0f, 0.2f, 1, 10.032470703125f, 83.27921295166016f},
      {"nearly flat, tiny R", 1e-07f, 10000.0, 100.0f, 0.1f, 1, 0.003794733202084899f, 0.0f},
      {"metric: mm and metres, rate turned into inches", 2.54f, 100.0, 100.0f, 2.0f, 2,
       636.1133422851562f, 17.757732391357422f},
      {"R not a number on a sloped layer", 0.01f, nan, 100.0f, 2.0f, 1, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    RunParameters run;
    run.output_units = c.units;
    SimulationState s;
    s.run = &run;
    s.layers.drain_length[4] = c.length;
    s.layers.drain_slope[4] = c.slope;
    float y = -1, x = -1;
    MOUND(s, c.r, c.k, 4, y, x);
    EXPECT_FLOAT_EQ(y, c.y_max) << c.name;
    EXPECT_FLOAT_EQ(x, c.x_max) << c.name;
  }
}

TEST(MOUND, NotANumberOnANearlyFlatLayer) {
  // An R that is not a number gives no mound on a flat layer too, so that no
  // report ever prints NaN.
  RunParameters run;
  run.output_units = 1;
  SimulationState s;
  s.run = &run;
  s.layers.drain_length[4] = 100.0f;
  s.layers.drain_slope[4] = 0.2f;
  float r = 0.01f, y = -1, x = -1;
  MOUND(s, r, std::numeric_limits<double>::quiet_NaN(), 4, y, x);
  EXPECT_EQ(y, 0.0f);
  EXPECT_EQ(x, 0.0f);
}

TEST(MOUND, ZeroConductivityGivesNoMound) {
  // A peak head that rounds to 0 in 32-bit gives a conductivity of 0 under a
  // positive drainage: R is infinite on a flat and on a sloped layer.
  RunParameters run;
  run.output_units = 1;
  SimulationState s;
  s.run = &run;
  s.layers.drain_length[4] = 100.0f;
  for (float slope : {0.2f, 3.0f}) {
    s.layers.drain_slope[4] = slope;
    float r = 0.01f, y = -1, x = -1;
    MOUND(s, r, 0.0, 4, y, x);
    EXPECT_EQ(y, 0.0f) << slope;
    EXPECT_EQ(x, 0.0f) << slope;
  }
}

}  // namespace
}  // namespace lysim::testing
