// Retention parameters, soil evaporation coefficient and drainage steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "setup/setup.hpp"
#include "setup/setup_internal.hpp"
#include "support/checks.hpp"
#include "test_profiles.hpp"

namespace lysim::testing {
namespace {

using testing::make_state;
using testing::TestLayer;

TEST(RetentionParameters, CurveNumberExamples) {
  // CN1(80) = 60.3218, S = 6.5777 in; CN1(98) = 95.2414, S = 0.4996 in;
  // CN1(95) = 88.3468, S = 1.3190 in (32-bit sums of the products).
  struct {
    float cn, normal, frozen;
  } const cases[] = {
      {80.0f, 6.57774543762207f, 0.4996337890625f},
      {79.9f, 6.6205291748046875f, 1.31903076171875f},  // below 80: frozen CN 95
  };
  for (const auto& c : cases) {
    auto s = make_state(10.0f, {{1, 10.0f}});
    s->site.curve_number = c.cn;
    retention_parameters(*s);
    EXPECT_EQ(s->site.max_retention_normal, c.normal) << c.cn;
    EXPECT_EQ(s->site.max_retention_frozen, c.frozen) << c.cn;
  }
}

TEST(Etcoef, WeightedCoefficientLimitedTo5_1) {
  auto s = make_state(10.0f, {{1, 10.0f}});
  for (int i = 1; i <= 7; ++i) s->segs.seg_evap_coef[i] = 5.5f;
  ETCOEF(*s);
  EXPECT_EQ(s->site.evap_coef, 5.1f);
  // (5.1 - 3)^0.42 x 23 / 25.4 = 1.2846
  EXPECT_NEAR(s->site.stage1_evap_limit, std::pow(2.1, 0.42) * 23.0 / 25.4, 1e-5);

  for (int i = 1; i <= 7; ++i) s->segs.seg_evap_coef[i] = 3.0f;
  ETCOEF(*s);
  EXPECT_EQ(s->site.evap_coef, 3.3f);

  for (int i = 1; i <= 7; ++i) s->segs.seg_evap_coef[i] = 4.0f;
  ETCOEF(*s);
  EXPECT_NEAR(s->site.evap_coef, 4.0f, 2e-6f);  // the weights sum to 1
  EXPECT_NEAR(s->site.stage1_evap_limit, 23.0f / 25.4f, 2e-6f);
}

// Drainage steps: 2 x trunc(1/T) + 2, T the days the drainable water of the
// drainage layer needs at the limiting conductivity (independent 32-bit
// evaluation of each case in the comments).
struct StepCase {
  const char* name;
  std::vector<TestLayer> layers;
  std::vector<int> steps;  // subprofiles 1..6
};

const TestLayer kClay{3, 12.0f, 0.43f, 0.37f, 0.25f, 1e-7f};
// Thin, very permeable drainage layer: drainable water 0.001 x thickness.
TestLayer thin_drain(float t) { return {2, t, 0.401f, 0.4f, 0.1f, 10.0f, 1.0f, 10.0f}; }

const std::vector<StepCase> kStepCases = {
    {"no_drainage_layer", {{1, 10, 0.45f, 0.3f, 0.15f, 1.0f}, {1, 12}, kClay}, {4, 4, 4, 4, 4, 4}},
    // Q = 0.01 > Kmin 0.0005; T = 0.3 x 12 x 2.54 / 43.2 = 0.21167 d; 1/T = 4.72
    {"mid_value",
     {{1, 10, 0.45f, 0.3f, 0.15f, 1.0f}, {2, 12, 0.4f, 0.1f, 0.05f, 1.0f, 10, 10}, kClay},
     {10, 4, 4, 4, 4, 4}},
    // 1/T = 85040: limited to 288
    {"permeable_subprofile_1",
     {{1, 10, 0.45f, 0.3f, 0.15f, 1.0f}, thin_drain(0.2f), kClay},
     {288, 4, 4, 4, 4, 4}},
    // subprofile 3: Kmin = 1e-7 from the liners above, 1/T = 170: 342 -> 48
    {"permeable_subprofile_3",
     {{1, 10, 0.45f, 0.3f, 0.15f, 1.0f},
      kClay,
      {1, 12, 0.45f, 0.3f, 0.15f, 1.0f},
      kClay,
      thin_drain(0.02f),
      kClay},
     {4, 4, 48, 4, 4, 4}},
    // drainage layer 1 directly on the liner: subprofile 1 keeps 4
    {"drainage_layer_is_layer_1",
     {{2, 10, 0.4f, 0.1f, 0.05f, 1.0f, 10, 10}, kClay},
     {4, 4, 4, 4, 4, 4}},
    // lone membrane above subprofile 2 between soils of 0.001 cm/s:
    // Kl = 0.004 x 0.001, Kmin = 8e-6; Q = 8.3e-5; T = 0.11024 d; 1/T = 9.07
    {"membrane_liner_above",
     {{1, 10, 0.45f, 0.3f, 0.15f, 0.001f},
      {4, 0.06f, 0, 0, 0, 2e-13f},
      {1, 12, 0.45f, 0.3f, 0.15f, 0.001f},
      {2, 0.1f, 0.4f, 0.1f, 0.05f, 0.1f, 1, 10},
      kClay},
     {4, 20, 4, 4, 4, 4}},
    // the two composite liners above subprofile 2 (soil 1.0 cm/s above,
    // barrier 1e-7 cm/s) over a 0.002-inch drainage layer whose Q (1.7e-4)
    // exceeds Kmin, so that T = 0.001 x 0.002 x 2.54 / (Kmin x 86400):
    // membrane over barrier, Kl = 1e-7 x 0.001, Kmin = 2e-10, 1/T = 3.40 -> 8
    {"membrane_over_barrier_above",
     {{1, 10, 0.45f, 0.3f, 0.15f, 1.0f},
      {4, 0.06f, 0, 0, 0, 2e-13f},
      kClay,
      thin_drain(0.002f),
      kClay},
     {4, 8, 4, 4, 4, 4}},
    // barrier over membrane, Kl = 1e-7 x 0.004, Kmin = 8e-10, 1/T = 13.6 -> 28
    {"barrier_over_membrane_above",
     {{1, 10, 0.45f, 0.3f, 0.15f, 1.0f},
      kClay,
      {4, 0.06f, 0, 0, 0, 2e-13f},
      thin_drain(0.002f),
      kClay},
     {4, 28, 4, 4, 4, 4}},
};

class DrainageSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(DrainageSteps, CountsAndLimits) {
  const StepCase& c = GetParam();
  auto s = make_state(10.0f, {});
  int j = 0;
  for (const auto& l : c.layers) {
    ++j;
    s->layers.layer_type[j] = l.type;
    s->layers.thickness[j] = l.thickness;
    s->layers.porosity[j] = l.porosity;
    s->layers.field_capacity[j] = l.field_capacity;
    s->layers.wilting_point[j] = l.wilting_point;
    s->layers.sat_conductivity[j] = l.sat_conductivity;
    s->layers.drain_length[j] = l.drain_length;
    s->layers.drain_slope[j] = l.drain_slope;
  }
  s->site.layer_count = j;
  testing::segment(*s);
  Table<float, kMaxLayers> start;
  Table<double, kMaxSegments> change, prev;
  float e2 = 1, e3 = 1, e4 = 1, e5 = 1, e6 = 1;
  SETUPS(*s, start, change, prev, e2, e3, e4, e5, e6);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(s->sub.drain_steps[k], c.steps[k - 1]) << k;
  EXPECT_EQ(e2, 1.0f);  // the first pass leaves its arguments alone
}

INSTANTIATE_TEST_SUITE_P(Cases, DrainageSteps, ::testing::ValuesIn(kStepCases),
                         testing::CaseName());

TEST(DrainageSteps, MissingGeometryTakesDefaults) {
  auto s = make_state(
      10.0f,
      {{1, 10, 0.45f, 0.3f, 0.15f, 0.001f}, {2, 12, 0.4f, 0.1f, 0.05f, 0.01f, 0.0f, 0.0f}, kClay});
  testing::segment(*s);
  setup_detail::drainage_time_steps(*s);
  EXPECT_EQ(s->layers.drain_length[2], 1.0f);
  EXPECT_EQ(s->layers.drain_slope[2], 0.00001f);
  EXPECT_EQ(s->sub.drain_steps[1], 4);  // Q = 1e-9: T is about 290 years
}

}  // namespace
}  // namespace lysim::testing
