// Soil-water characteristics of layers and segments, extraction depth.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "setup/setup.hpp"
#include "support/checks.hpp"
#include "test_profiles.hpp"

namespace lysim::testing {
namespace {

using testing::make_state;

// Expected values from an independent 32-bit evaluation of the formulas;
// logarithms and powers are allowed a few units in the last place.
struct SoilCase {
  const char* name;
  int type;
  // Inputs as a design record gives them, with conductivity in cm/s; the fields below hold what
  // the layer arrays must contain afterwards.
  float porosity, field_capacity, wilting_point, conductivity;
  // after the set-up
  float p, f, w, residual, lambda, bubbling, coef;
};

const std::vector<SoilCase> kSoilCases = {
    {"loam", 1, 0.463f, 0.270f, 0.117f, 3.67e-4f, 0.463f, 0.270f, 0.117f, 0.04360099881887436f,
     0.29589927196502686f, 42.88137435913086f, 5.5f},
    {"wilting_point_0_01", 1, 0.4f, 0.2f, 0.01f, 1e-3f, 0.4f, 0.2f, 0.01f, 0.0075f,
     1.1411060094833374f, 103.34f, 5.5f},
    {"wilting_point_0", 1, 0.4f, 0.2f, 0.0f, 1e-3f, 0.4f, 0.2f, 0.001f, 0.0f, 1.3918536901474f,
     103.34f, 5.5f},
    {"field_capacity_at_wilting_point", 1, 0.4f, 0.2f, 0.2f, 1e-3f, 0.4f, 0.201f, 0.2f,
     0.06459999829530716f, 0.001933050574734807f, 0.0f, 3.3f},
    {"fine_soil", 1, 0.45f, 0.38f, 0.24f, 1e-6f, 0.45f, 0.38f, 0.24f, 0.07471999526023865f,
     0.1611880213022232f, 95.7019271850586f, 3.3f},
    {"low_saturation_ratio", 1, 0.5f, 0.1f, 0.05f, 0.01f, 0.5f, 0.1f, 0.05f, 0.026650000363588333f,
     0.3006952702999115f, 0.6984164118766785f, 3.3f},
    {"bubbling_pressure_cap", 1, 0.40f, 0.38f, 0.30f, 1e-6f, 0.40f, 0.38f, 0.30f,
     0.08990000188350677f, 0.08475717902183533f, 103.34f, 3.3f},
    {"coefficient_in_range", 1, 0.45f, 0.3f, 0.15f, 1e-5f, 0.45f, 0.3f, 0.15f, 0.05195000022649765f,
     0.24382323026657104f, 49.51541519165039f, 4.430712699890137f},
    {"membrane", 4, 0.0f, 0.0f, 0.0f, 2e-13f, 0.0f, 0.0f, 0.0f, 0.012f, 0.2130291759967804f,
     43.29118728637695f, 3.3f},
};

class SoilCharacteristics : public ::testing::TestWithParam<SoilCase> {};

// Runs the layer step alone, without cutting segments, so a failure here points to the fit and not
// to the segment walk.
TEST_P(SoilCharacteristics, FollowBrooksCoreyFit) {
  const SoilCase& c = GetParam();
  auto s = make_state(
      10.0f, {{c.type, 10.0f, c.porosity, c.field_capacity, c.wilting_point, c.conductivity}});
  layer_soil_characteristics(*s);
  const auto& l = s->layers;
  // The water contents are compared too because the set-up may change them: a wilting point of 0
  // becomes 0.001, and a field capacity equal to the wilting point, 0.2, becomes 0.201, which
  // keeps the pore size index above zero.
  EXPECT_FLOAT_EQ(l.porosity[1], c.p);
  EXPECT_FLOAT_EQ(l.field_capacity[1], c.f);
  EXPECT_FLOAT_EQ(l.wilting_point[1], c.w);
  EXPECT_FLOAT_EQ(l.residual_water[1], c.residual);
  EXPECT_NEAR(l.pore_size_index[1], c.lambda, 4e-6f * c.lambda);
  // The absolute term matters where 0 is expected: with an index near 0.0019 the power underflows,
  // and a purely relative tolerance would be zero.
  EXPECT_NEAR(l.bubbling_pressure[1], c.bubbling, 1e-5f * c.bubbling + 1e-30f);
  EXPECT_NEAR(l.layer_evap_coef[1], c.coef, 1e-5f * c.coef);
  if (c.type == 4) {
    EXPECT_EQ(l.initial_water[1], 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SoilCharacteristics, ::testing::ValuesIn(kSoilCases),
                         testing::CaseName());

TEST(SegmentProperties, ZoneSegmentAcrossTwoLayersIsThicknessWeighted) {
  // Segment 4 (3.33 to 5.0 inches) holds 0.667 inch of layer 1 and 1.0 inch
  // of layer 2; the layers start at field capacity.
  auto s = make_state(10.0f,
                      {{1, 4.0f, 0.4f, 0.3f, 0.1f, 0.001f}, {2, 30.0f, 0.5f, 0.2f, 0.05f, 0.001f}});
  testing::segment(*s);
  const auto& g = s->segs;
  // Saturation: 0.667 x 0.4 + 1.0 x 0.5 = 0.767 inch. Field capacity and wilting point are
  // weighted the same way, giving 0.4 and 0.117.
  EXPECT_FLOAT_EQ(g.seg_sat_storage[4], 0.7666667103767395f);
  EXPECT_FLOAT_EQ(g.seg_fc_storage[4], 0.40000003576278687f);
  EXPECT_FLOAT_EQ(g.seg_wp_storage[4], 0.11666667461395264f);
  EXPECT_FLOAT_EQ(g.seg_water[4], 0.40000003576278687f);
  EXPECT_EQ(g.seg_type[4], 2);
  // Exact equality: the double arrays must be widened copies of the rounded floats, not sums
  // redone in double precision.
  EXPECT_EQ(g.seg_sat_storage_d[4], static_cast<double>(g.seg_sat_storage[4]));
  EXPECT_EQ(g.seg_thickness_d[4], static_cast<double>(g.seg_thickness[4]));
  // 0.001 cm/s is 34.0152 inches/day
  EXPECT_NEAR(g.seg_sat_conductivity[4], 34.0152f, 1e-4f);
}

TEST(SegmentProperties, LinerStartsSaturatedAndMembraneProxyAtFieldCapacity) {
  auto s = make_state(10.0f, {{1, 10.0f},
                              {1, 12.0f, 0.45f, 0.3f, 0.15f, 0.001f},
                              {4, 0.06f, 0, 0, 0, 2e-13f},
                              {3, 12.0f, 0.43f, 0.37f, 0.25f, 1e-7f}});
  // membrane over barrier: no proxy; check the barrier segment instead
  testing::segment(*s);
  const auto& g = s->segs;
  // Segments 1 to 7 are the zone and 8 is the soil above the membrane, so the barrier is 9. The
  // assertion stops the test if the numbering shifts.
  ASSERT_EQ(g.seg_type[9], 4);
  EXPECT_FLOAT_EQ(g.seg_water[9], g.seg_thickness[9] * 0.43f);
  EXPECT_EQ(s->layers.initial_water[3], 0.0f);
  EXPECT_EQ(s->layers.initial_water[4], 0.43f);

  auto m = make_state(
      10.0f, {{1, 10.0f}, {1, 20.0f, 0.45f, 0.3f, 0.15f, 0.001f}, {4, 0.06f, 0, 0, 0, 2e-13f}});
  testing::segment(*m);
  // The 20-inch soil is cut into segments 8 and 9, and the proxy follows as 10. It takes its water
  // contents from that soil, 0.3 and 0.15, not from the membrane's zeros.
  ASSERT_EQ(m->segs.seg_type[10], 7);
  EXPECT_EQ(m->segs.seg_water[10], m->segs.seg_thickness[10] * 0.3f);
  EXPECT_EQ(m->segs.seg_wp_storage[10], m->segs.seg_thickness[10] * 0.15f);
}

struct ExtractionCase {
  float conductivity, zone_depth, layer_thickness, expected;
};

// X is minus the base-10 logarithm of the conductivity. The 18 to 48 inch limits apply before the
// zone depth does; in the other order the last case would be raised from 12 back to 18.
TEST(ExtractionDepth, FromConductivityOfTopSegments) {
  // 0.001 cm/s: X = 3.00001, D = 4.606745 x 1.595155^X = 18.6984
  const ExtractionCase cases[] = {
      {0.001f, 24.0f, 40.0f, 18.69841957092285f},
      {1e-6f, 60.0f, 70.0f, 48.0f},   // X = 6 gives 75.9, limited to 48
      {0.1f, 24.0f, 40.0f, 18.0f},    // X = 1 gives 7.3, raised to 18
      {0.001f, 12.0f, 40.0f, 12.0f},  // a shallower zone limits it
  };
  for (const auto& c : cases) {
    // The single layer is thicker than the zone, so every zone segment has the same conductivity
    // and no liner shortens the zone.
    auto s = make_state(c.zone_depth, {{1, c.layer_thickness, 0.45f, 0.3f, 0.15f, c.conductivity}});
    testing::segment(*s);
    EXPECT_NEAR(s->site.extraction_depth, c.expected, 2e-5f * c.expected) << c.conductivity;
  }
}

TEST(DesignConversions, MetricRecordBecomesInches) {
  auto s = make_state(10.0f, {{1, 50.8f, 0.45f, 0.3f, 0.15f, 0.001f, 30.0f, 2.0f}}, 2);
  testing::segment(*s);
  // Thickness goes from centimetres to inches, 50.8 to 20, and drain length from metres to feet,
  // 30 to 98.43. The results replace the metric values in the same arrays.
  EXPECT_EQ(s->layers.thickness[1], 50.8f / 2.54f);
  EXPECT_EQ(s->layers.drain_length[1], 30.0f * 3.281f);
  EXPECT_EQ(s->site.runoff_area_fraction, 1.0f);
}

}  // namespace
}  // namespace lysim::testing
