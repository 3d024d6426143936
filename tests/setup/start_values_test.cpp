// Heat units, vegetation start, damping depth and snow start values.
#include <gtest/gtest.h>

#include "setup/setup.hpp"
#include "setup/setup_internal.hpp"
#include "test_profiles.hpp"

namespace lysim::testing {
namespace {

using testing::make_state;

// Monthly normals of the example climate (degrees C); expected values from
// an independent 32-bit evaluation (cosines allowed a unit in the last place).
const float kNormals[12] = {5.46f,  6.96f,  8.62f,  10.69f, 14.46f, 17.32f,
                            20.10f, 20.44f, 17.14f, 12.87f, 7.86f,  5.76f};

TEST(HarmonicFit, DatfitComputAhu) {
  float mean = 0, a = 0, b = 0;
  DATFIT(12, kNormals, mean, a, b);
  EXPECT_NEAR(mean, 12.306666374206543f, 1e-6f);
  EXPECT_NEAR(a, -6.857837677001953f, 5e-6f);
  EXPECT_NEAR(b, -2.666226625442505f, 5e-6f);
  EXPECT_NEAR(COMPUT(mean, a, b, 1, 366), 5.426196098327637f, 5e-6f);
  EXPECT_NEAR(AHU(120, 270, mean, a, b), 1916.018798828125f, 2e-3f);
  EXPECT_EQ(AHU(10, 9, mean, a, b), 0.0f);
}

struct SeasonCase {
  int start, end;
  float season_heat_units, fraction, lai;
};

TEST(Initia, SeasonWithinAndAcrossTheYear) {
  const SeasonCase cases[] = {
      // within the year: no heat units before the first of January
      {120, 270, 1916.018798828125f, 0.0f, 0.0f},
      // across the new year: days 300..365 (216.31) then 1..100 (158.01)
      {300, 100, 374.3169860839844f, 0.5778774619102478f, 2.311509847640991f},
      // S = E also runs across the new year: days 200..365, then 1..200
      {200, 200, 2688.872802734375f, 0.5266852974891663f, 2.106741189956665f},
  };
  for (const auto& c : cases) {
    auto s = make_state(10.0f, {{1, 40.0f}});
    s->site.growing_season_start = c.start;
    s->site.growing_season_end = c.end;
    setup_profile(*s);
    const auto& v = s->surface;
    EXPECT_NEAR(v.season_heat_units, c.season_heat_units, 2e-3f) << c.start;
    EXPECT_NEAR(v.heat_unit_fraction, c.fraction, 2e-6f) << c.start;
    EXPECT_NEAR(v.leaf_area_index, c.lai, 1e-5f) << c.start;
    EXPECT_EQ(v.leaf_area_index_peak, v.leaf_area_index);
    EXPECT_EQ(v.biomass, v.leaf_area_index * 100.0f);
    EXPECT_EQ(v.residue, 6400.0f);  // 4 x 8000 / 5
    EXPECT_EQ(v.cover_biomass, 6400.0f);
    EXPECT_EQ(v.base_temperature, 5.0f);
    EXPECT_EQ(v.optimal_temperature, 20.0f);
    EXPECT_EQ(v.monthly_temp_offset[7], 0.25f);
    EXPECT_NEAR(v.annual_mean_temp, 12.306666f, 1e-5f);
    EXPECT_NEAR(v.temp_amplitude, (20.44f - 5.46f) / 2.0f, 1e-6f);
    EXPECT_EQ(v.temperature_stress, 5.46f);  // the coldest normal
  }
}

TEST(Initia, ColdNormals) {
  auto s = make_state(10.0f, {{1, 40.0f}});
  for (int m = 1; m <= 12; ++m)
    s->climate_headers.temperature_normals[m] = -10.0f + static_cast<float>(m) * 0.5f;
  INITIA(*s);
  EXPECT_EQ(s->surface.season_heat_units, 30.0f);  // no heat units at all
  EXPECT_EQ(s->surface.temp_amplitude, 4.75f);     // (0 - (-9.5)) / 2: warmest stays 0
  EXPECT_EQ(s->surface.heat_unit_fraction, 0.0f);
}

TEST(Initia, DampingDepthOfAUniformZone) {
  // one soil, porosity 0.4, field capacity 0.3 (the start), wilting point 0.1;
  // a 12-inch zone: p = 0.4, DP = 1013.78 mm, WC = 0.67024
  auto s = make_state(12.0f, {{1, 40.0f, 0.4f, 0.3f, 0.1f, 0.001f}});
  setup_profile(*s);
  EXPECT_NEAR(s->surface.damping_depth, 986.2314453125f, 2e-3f);
  EXPECT_NEAR(s->ez.ez_seg_depth_mm[7], 304.8f, 1e-4f);
  EXPECT_NEAR(s->ez.ez_seg_depth_mm[1], 25.4f * 12.0f / 36.0f, 1e-5f);
  EXPECT_NEAR(s->ez.ez_seg_capacity_mm[3], 25.4f * 2.0f * 0.2f, 1e-5f);
  EXPECT_NEAR(s->ez.ez_seg_available[3], 2.0f * 0.2f, 1e-6f);
}

TEST(Snocoef, FirstPassEmptiesThePackSecondCarriesItOver) {
  auto s = make_state(10.0f, {{1, 40.0f}});
  s->surface.snow_ice = 12.0f;
  s->surface.snow_lag[3] = 1.0f;
  s->surface.snow_water = 2.0f;
  s->site.initial_snow = 0.0f;
  SNOCOEF(*s);
  const auto& v = s->surface;
  EXPECT_EQ(v.melt_factor_max, 5.2f);
  EXPECT_EQ(v.melt_factor_min, 2.0f);
  EXPECT_EQ(v.neg_melt_factor, 0.6f);
  EXPECT_EQ(v.temp_index_weight, 0.3f);
  EXPECT_EQ(v.liquid_holding_fraction, 0.01f);
  EXPECT_EQ(v.initial_liquid_fraction, 0.01f);
  EXPECT_EQ(v.ground_melt_rate, 0.5f);
  EXPECT_EQ(v.wind_function, 0.262f * (1.0f + 0.24f * 5.0f));
  EXPECT_EQ(v.new_snow_threshold, 36.0f);
  EXPECT_EQ(v.rain_on_snow_threshold, 6.0f);
  EXPECT_EQ(v.snow_ice, 0.0f);
  EXPECT_EQ(v.snow_lag[3], 0.0f);
  EXPECT_EQ(v.snow_water, 0.0f);
  EXPECT_EQ(s->year.start_snow_water, 0.0f);

  // after the warm-up year: the year end left 1.5 inches as start snow
  s->site.moisture_option = 2;
  s->surface.snow_ice = 30.0f;
  s->year.start_snow_water = 1.5f;
  SNOCOEF(*s);
  EXPECT_EQ(v.snow_water, 1.5f);
  EXPECT_EQ(s->site.initial_snow, 1.5f);
  EXPECT_EQ(v.snow_ice, 30.0f);  // the pack goes on
}

}  // namespace
}  // namespace lysim::testing
