// Liner groups, segments of each subprofile and membrane contact cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.hpp"
#include "layout/layout.hpp"
#include "setup/setup.hpp"
#include "setup/setup_internal.hpp"
#include "support/checks.hpp"
#include "test_profiles.hpp"

namespace lysim::testing {
namespace {

using testing::make_state;
using testing::TestLayer;

// Soil below a 10-inch zone: subprofile 1 cuts the part below the zone,
// whose top is 0.0002 inch under the zone bottom; deeper subprofiles cut the
// whole layer. Barrier soil liners: K 1e-7 cm/s; membranes 0.06 inch.
struct SegCase {
  const char* name;
  std::vector<TestLayer> layers;
  std::vector<float> thickness;  // segments 8, 9, ...
  std::vector<int> type;
  std::vector<int> layer;   // seg_layer
  std::vector<int> counts;  // subprofile_seg_count 1..6
  std::vector<int> cases;   // subprofile_liner_case 1..5
};

const TestLayer kZone{1, 10.0f};
const TestLayer kBarrier{3, 12.0f, 0.43f, 0.37f, 0.25f, 1e-7f};
const TestLayer kMembrane{4, 0.06f, 0, 0, 0, 2e-13f};
TestLayer soil(float t, float k = 0.001f, int type = 1) { return {type, t, 0.45f, 0.3f, 0.15f, k}; }

const std::vector<SegCase> kSegCases = {
    // subprofile 1: R = thickness - 0.0002
    {"soil_18_top", {kZone, soil(18)}, {17.9998f}, {1}, {2}, {8, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"soil_18_5_top",
     {kZone, soil(18.5f)},
     {12, 6.4998f},
     {1, 1},
     {2, 2},
     {9, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0}},
    {"soil_36_top",
     {kZone, soil(36)},
     {12, 23.9998f},
     {1, 1},
     {2, 2},
     {9, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0}},
    {"soil_40_top",
     {kZone, soil(40)},
     {12, 15.9998f, 12},
     {1, 1, 1},
     {2, 2, 2},
     {10, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0}},
    // subprofile 2: whole layers
    {"soil_18_below_liner",
     {kZone, kBarrier, soil(18)},
     {11.9998f, 18},
     {3, 1},
     {2, 3},
     {8, 1, 0, 0, 0, 0},
     {0, 0, 0, 0, 0}},
    {"soil_18_5_below_liner",
     {kZone, kBarrier, soil(18.5f)},
     {11.9998f, 12, 6.5f},
     {3, 1, 1},
     {2, 3, 3},
     {8, 2, 0, 0, 0, 0},
     {0, 0, 0, 0, 0}},
    {"soil_36_below_liner",
     {kZone, kBarrier, soil(36)},
     {11.9998f, 12, 24},
     {3, 1, 1},
     {2, 3, 3},
     {8, 2, 0, 0, 0, 0},
     {0, 0, 0, 0, 0}},
    {"soil_40_below_liner",
     {kZone, kBarrier, soil(40)},
     {11.9998f, 12, 16, 12},
     {3, 1, 1, 1},
     {2, 3, 3, 3},
     {8, 3, 0, 0, 0, 0},
     {0, 0, 0, 0, 0}},
    // a membrane at the bottom: proxy copied from the segment above
    {"membrane_at_bottom",
     {kZone, soil(20), kMembrane},
     {12, 7.9998f, 7.9998f},
     {1, 1, 7},
     {2, 2, 2},
     {10, 0, 0, 0, 0, 0},
     {2, 0, 0, 0, 0}},
    // composite liner: barrier soil of type 4 under the membrane, case 3
    {"membrane_over_barrier",
     {kZone, soil(12, 0.01f, 2), kMembrane, {3, 24, 0.43f, 0.37f, 0.25f, 1e-7f}},
     {11.9998f, 23.999998f},
     {2, 4},
     {2, 4},
     {9, 0, 0, 0, 0, 0},
     {3, 0, 0, 0, 0}},
    // barrier soil over a membrane: type 5, no membrane segment, case 4
    {"barrier_over_membrane",
     {kZone, soil(12), {3, 24, 0.43f, 0.37f, 0.25f, 1e-7f}, kMembrane},
     {11.9998f, 24},
     {1, 5},
     {2, 3},
     {9, 0, 0, 0, 0, 0},
     {4, 0, 0, 0, 0}},
    // lone membrane, soil below more permeable than above: the proxy is
    // copied from the segment above (type 7), contact K 0.001 -> case 2
    {"lone_membrane_permeable_below",
     {kZone, soil(12), kMembrane, soil(12, 0.2f)},
     {11.9998f, 11.9998f, 12},
     {1, 7, 1},
     {2, 2, 4},
     {9, 1, 0, 0, 0, 0},
     {2, 0, 0, 0, 0}},
    // lone membrane, soil below less permeable (type 6): 12 inches of a
    // thick layer, contact K 0.2 -> case 1
    {"lone_membrane_tighter_below_thick",
     {soil(10, 0.5f), soil(12, 0.5f), kMembrane, soil(24, 0.2f)},
     {11.9998f, 12, 12, 12},
     {1, 6, 1, 1},
     {2, 4, 4, 4},
     {9, 2, 0, 0, 0, 0},
     {1, 0, 0, 0, 0}},
    // ... the whole of a layer of at most 18 inches, contact K 0.001 -> case 2
    {"lone_membrane_tighter_below_thin",
     {soil(10, 0.5f), soil(12, 0.5f), kMembrane, soil(15, 0.001f)},
     {11.9998f, 15, 15},
     {1, 6, 1},
     {2, 4, 4},
     {9, 1, 0, 0, 0, 0},
     {2, 0, 0, 0, 0}},
    // contact K 0.0995 cm/s above a lone membrane: case 2 in subprofile 1 ...
    {"contact_0_0995_subprofile_1",
     {soil(10, 0.0995f), soil(12, 0.0995f), kMembrane, soil(12, 0.2f)},
     {11.9998f, 11.9998f, 12},
     {1, 7, 1},
     {2, 2, 4},
     {9, 1, 0, 0, 0, 0},
     {2, 0, 0, 0, 0}},
    // ... and case 1 in subprofile 2
    {"contact_0_0995_subprofile_2",
     {kZone, kBarrier, soil(12, 0.0995f), kMembrane, soil(12, 0.2f)},
     {11.9998f, 12, 12, 12},
     {3, 1, 7, 1},
     {2, 3, 3, 5},
     {8, 2, 1, 0, 0, 0},
     {0, 1, 0, 0, 0}},
    // lone membrane on a tight soil (1e-5 cm/s, less permeable than above):
    // type 6 proxy of the whole 15-inch layer below, case 3
    {"lone_membrane_tighter_below_low_k",
     {soil(10, 0.5f), soil(12, 0.5f), kMembrane, soil(15, 1e-5f)},
     {11.9998f, 15, 15},
     {1, 6, 1},
     {2, 4, 4},
     {9, 1, 0, 0, 0, 0},
     {3, 0, 0, 0, 0}},
    // lone membrane at the bottom under a tight soil (5e-5 cm/s): type 7,
    // case 4, which a geotextile (placement quality 6) turns into 6
    {"geotextile_membrane_under_tight_soil",
     {kZone, soil(20, 5e-5f), {4, 0.06f, 0, 0, 0, 2e-13f, 0, 0, 6}},
     {12, 7.9998f, 7.9998f},
     {1, 1, 7},
     {2, 2, 2},
     {10, 0, 0, 0, 0, 0},
     {6, 0, 0, 0, 0}},
    // membrane with a geotextile (placement quality 6): case 2 becomes 5
    {"geotextile_membrane",
     {kZone, soil(20), {4, 0.06f, 0, 0, 0, 2e-13f, 0, 0, 6}},
     {12, 7.9998f, 7.9998f},
     {1, 1, 7},
     {2, 2, 2},
     {10, 0, 0, 0, 0, 0},
     {5, 0, 0, 0, 0}},
};

class Segmentation : public ::testing::TestWithParam<SegCase> {};

TEST_P(Segmentation, CutsLayersAndClassifiesLiners) {
  const SegCase& c = GetParam();
  auto s = make_state(10.0f, {});
  for (std::size_t j = 0; j < c.layers.size(); ++j) {
    const auto& l = c.layers[j];
    const int n = static_cast<int>(j) + 1;
    s->layers.layer_type[n] = l.type;
    s->layers.thickness[n] = l.thickness;
    s->layers.porosity[n] = l.porosity;
    s->layers.field_capacity[n] = l.field_capacity;
    s->layers.wilting_point[n] = l.wilting_point;
    s->layers.sat_conductivity[n] = l.sat_conductivity;
    s->layers.placement_quality[n] = l.placement_quality;
  }
  s->site.layer_count = static_cast<int>(c.layers.size());
  testing::segment(*s);

  const auto& g = s->segs;
  ASSERT_EQ(g.seg_count, 7 + static_cast<int>(c.thickness.size()));
  for (std::size_t i = 0; i < c.thickness.size(); ++i) {
    const int n = 8 + static_cast<int>(i);
    EXPECT_FLOAT_EQ(g.seg_thickness[n], c.thickness[i]) << "segment " << n;
    EXPECT_EQ(g.seg_type[n], c.type[i]) << "segment " << n;
    EXPECT_EQ(g.seg_layer[n], c.layer[i]) << "segment " << n;
  }
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(s->sub.subprofile_seg_count[k], c.counts[k - 1]) << k;
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(s->sub.subprofile_liner_case[k], c.cases[k - 1]) << k;
}

INSTANTIATE_TEST_SUITE_P(Cases, Segmentation, ::testing::ValuesIn(kSegCases), testing::CaseName());

TEST(Segmentation, ZoneSegmentsAndLayerWalk) {
  // Layer 1 ends inside segment 4 (3.33 to 5.0 inches).
  auto s = make_state(10.0f, {{1, 4.0f}, {2, 30.0f}});
  testing::segment(*s);
  const auto& g = s->segs;
  const float expected[7] = {0.2777777910232544f, 1.3888888359069824f, 1.6666666269302368f,
                             1.6666666269302368f, 1.6666666269302368f, 1.6666666269302368f,
                             1.6666669845581055f};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(g.seg_thickness[i], expected[i - 1]) << i;
  // seg_layer: layer where the segment begins; owner: layer of its bottom.
  const int layer[7] = {1, 1, 1, 1, 2, 2, 2};
  const int owner[7] = {1, 1, 1, 2, 2, 2, 2};
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(g.seg_layer[i], layer[i - 1]) << i;
    EXPECT_EQ(g.seg_owner_layer[i], owner[i - 1]) << i;
  }
  EXPECT_EQ(g.seg_type[3], 1);
  EXPECT_EQ(g.seg_type[4], 2);  // type of the lower layer it reaches
  EXPECT_EQ(s->layers.layer_first_seg[1], 1);
  EXPECT_EQ(s->layers.layer_last_seg[1], 4);
  EXPECT_EQ(s->layers.layer_first_seg[2], 4);
  EXPECT_EQ(s->layers.layer_last_seg[2], g.seg_count);
}

TEST(Segmentation, CapsEvaporativeZoneAtFirstLiner) {
  std::string console;
  auto s = make_state(10.0f, {{1, 8.0f}, {3, 12.0f, 0.43f, 0.37f, 0.25f, 1e-7f}});
  s->notes.console = &console;
  testing::segment(*s);
  EXPECT_EQ(s->site.evap_zone_depth, 8.0f);
  EXPECT_EQ(console, layout::free_format("", {8.0f, 10.0f}) + "\n");
  EXPECT_EQ(s->segs.seg_thickness[1], 8.0f / 36.0f);

  console.clear();
  auto uncapped = make_state(10.0f, {{1, 10.0f}, {3, 12.0f, 0.43f, 0.37f, 0.25f, 1e-7f}});
  uncapped->notes.console = &console;
  testing::segment(*uncapped);
  EXPECT_EQ(uncapped->site.evap_zone_depth, 10.0f);
  EXPECT_TRUE(console.empty());
}

TEST(Segmentation, ProfileWithoutLinerIsOneSubprofile) {
  auto s = make_state(10.0f, {{1, 20.0f}, {2, 30.0f}, {1, 5.0f}});
  testing::segment(*s);
  EXPECT_EQ(s->sub.subprofile_liner_layer[1], 3);
  for (int k = 2; k <= 6; ++k) EXPECT_EQ(s->sub.subprofile_liner_layer[k], 0);
  EXPECT_EQ(s->sub.subprofile_seg_count[1], s->segs.seg_count);
  EXPECT_EQ(s->sub.subprofile_liner_case[1], 0);
  EXPECT_EQ(s->sub.subprofile_drain_layer[1], 0);
}

TEST(Cntrld, LinerGroupsDrainLayersAndMembraneQuality) {
  // soil, drainage, soil, membrane+barrier (group 1), soil, barrier (group 2), soil
  auto s =
      make_state(10.0f, {{1, 10}, {2, 12}, {1, 6}, {4, 0.06f}, {3, 12}, {1, 12}, {3, 12}, {1, 12}});
  s->layers.placement_quality[4] = 9;  // outside 1..6
  CNTRLD(*s);
  const auto& sp = s->sub;
  EXPECT_EQ(sp.subprofile_liner_layer[1], 5);
  EXPECT_EQ(sp.subprofile_liner_layer[2], 7);
  EXPECT_EQ(sp.subprofile_liner_layer[3], 8);
  EXPECT_EQ(sp.subprofile_liner_layer[4], 0);
  // the drainage layer two layers above the liner group's first layer is
  // not found: L - 1 = 4 and L - 2 = 3 are not lateral drainage layers
  EXPECT_EQ(sp.subprofile_drain_layer[1], 0);
  EXPECT_EQ(sp.subprofile_fml_quality[1], 4);
  EXPECT_EQ(s->layers.placement_quality[4], 4);
  EXPECT_EQ(sp.subprofile_fml_quality[2], 0);

  // a lateral drainage layer two layers above the liner, with a
  // percolation layer between, still drains it
  auto t = make_state(10.0f, {{1, 10}, {2, 12}, {1, 6}, {3, 12}});
  CNTRLD(*t);
  EXPECT_EQ(t->sub.subprofile_drain_layer[1], 2);
  EXPECT_EQ(t->sub.subprofile_liner_layer[2], 0);  // the profile ends on the liner
}

TEST(Cntrld, RejectsProfilesOutsideTheLinerRules) {
  auto first = make_state(10.0f, {{3, 12}, {1, 12}});
  EXPECT_THROW(CNTRLD(*first), InputError);
  auto six = make_state(10.0f, {{1, 10},
                                {3, 1},
                                {1, 1},
                                {3, 1},
                                {1, 1},
                                {3, 1},
                                {1, 1},
                                {3, 1},
                                {1, 1},
                                {3, 1},
                                {1, 1},
                                {3, 1}});
  EXPECT_THROW(CNTRLD(*six), InputError);
}

TEST(SubprofileBounds, FollowTheSegmentCounts) {
  // subprofile 1 ends on a barrier, subprofile 2 on a lone membrane whose
  // proxy is its last segment, subprofile 3 is soil
  auto s = make_state(10.0f, {kZone, kBarrier, soil(12), kMembrane, soil(40, 0.2f)});
  testing::segment(*s);
  setup_detail::subprofile_bounds(*s);
  const auto& sp = s->sub;
  ASSERT_EQ(sp.subprofile_seg_count[1], 8);
  ASSERT_EQ(sp.subprofile_seg_count[2], 2);
  ASSERT_EQ(sp.subprofile_seg_count[3], 3);
  EXPECT_EQ(sp.subprofile_first_seg[1], 1);
  EXPECT_EQ(sp.subprofile_bottom_seg[1], 8);
  EXPECT_EQ(sp.subprofile_drain_seg[1], 7);
  EXPECT_EQ(sp.subprofile_last_layer[1], 2);
  EXPECT_EQ(sp.subprofile_first_seg[2], 9);
  EXPECT_EQ(sp.subprofile_bottom_seg[2], 10);
  EXPECT_EQ(sp.subprofile_drain_seg[2], 9);
  EXPECT_EQ(sp.subprofile_first_layer[2], 3);
  EXPECT_EQ(sp.subprofile_last_layer[2], 4);
  EXPECT_EQ(sp.subprofile_first_seg[3], 11);
  EXPECT_EQ(sp.subprofile_bottom_seg[3], 13);
  EXPECT_EQ(sp.subprofile_drain_seg[3], 13);
  EXPECT_EQ(sp.subprofile_first_layer[3], 5);
  EXPECT_EQ(sp.subprofile_last_layer[3], 5);
}

TEST(SubprofileBounds, FiveLinerGroupsAndASixthSubprofile) {
  // soil (the zone), then five times a barrier liner and a soil layer below
  // it, the last soil layer 40 inches: it forms the sixth subprofile, cut
  // with the soil rule into 12, 16 and 12 inches
  auto s = make_state(10.0f, {kZone, kBarrier, soil(12), kBarrier, soil(12), kBarrier, soil(12),
                              kBarrier, soil(12), kBarrier, soil(40)});
  testing::segment(*s);
  setup_detail::subprofile_bounds(*s);
  const auto& sp = s->sub;
  const auto& g = s->segs;
  const int liner[6] = {2, 4, 6, 8, 10, 11};
  const int counts[6] = {8, 2, 2, 2, 2, 3};
  const int first[6] = {1, 9, 11, 13, 15, 17}, bottom[6] = {8, 10, 12, 14, 16, 19};
  const int drain[6] = {7, 9, 11, 13, 15, 19};
  const int first_layer[6] = {1, 3, 5, 7, 9, 11}, last_layer[6] = {2, 4, 6, 8, 10, 11};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(sp.subprofile_liner_layer[k], liner[k - 1]) << k;
    EXPECT_EQ(sp.subprofile_seg_count[k], counts[k - 1]) << k;
    EXPECT_EQ(sp.subprofile_first_seg[k], first[k - 1]) << k;
    EXPECT_EQ(sp.subprofile_bottom_seg[k], bottom[k - 1]) << k;
    EXPECT_EQ(sp.subprofile_drain_seg[k], drain[k - 1]) << k;
    EXPECT_EQ(sp.subprofile_first_layer[k], first_layer[k - 1]) << k;
    EXPECT_EQ(sp.subprofile_last_layer[k], last_layer[k - 1]) << k;
  }
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(sp.subprofile_liner_case[k], 0) << k;
  ASSERT_EQ(g.seg_count, 19);
  const float thickness[3] = {12, 16, 12};
  for (int i = 17; i <= 19; ++i) {
    EXPECT_EQ(g.seg_thickness[i], thickness[i - 17]) << i;
    EXPECT_EQ(g.seg_type[i], 1) << i;
    EXPECT_EQ(g.seg_owner_layer[i], 11) << i;
  }
  for (int i = 10; i <= 16; i += 2) EXPECT_EQ(g.seg_type[i], 3) << i;
}

}  // namespace
}  // namespace lysim::testing
