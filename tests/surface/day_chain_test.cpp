// One year of synthetic weather through the surface processes in the order
// the daily loop calls them, with the segments held at their start water.
#include <algorithm>
#include <cmath>

#include "surface_cell.hpp"

namespace lysim::testing {
namespace {

TEST_F(SurfaceCell, YearInTheDailyOrderKeepsTheSurfaceWaterBalance) {
  s.calendar.years[1] = 2012;  // leap year
  s.site.max_retention_normal = 3.0f;
  s.site.max_retention_frozen = 1.0f;
  for (int d = 1; d <= 366; ++d) {
    const float phase = static_cast<float>(d - 110) * 6.2832f / 366.0f;
    s.climate.daily_temperature[d] = 40.0f + 25.0f * std::sin(phase);
    s.climate.daily_precipitation[d] = (d % 3 == 0) ? 0.3f : (d % 7 == 0 ? 1.2f : 0.0f);
    s.climate.daily_solar_radiation[d] = 250.0f + 200.0f * std::sin(phase);
  }
  bool froze = false, had_snow = false, grew = false;
  float peak_snow = 0.0f;
  for (int d = 1; d <= 366; ++d) {
    s.calendar.day_of_year = d;
    s.calendar.month = std::min((d - 1) / 31 + 1, 12);  // near enough for SOLT here
    const float snow_before = s.surface.snow_water;
    const float excess_before = s.day.surface_excess;

    FRZCHK(s);
    int kind = 0;
    SNOW(s, kind);
    s.day.max_retention =
        s.surface.soil_frozen > 0 ? s.site.max_retention_frozen : s.site.max_retention_normal;
    RUNOFF(s);
    SOLT(s);
    EVAPOT(s);
    CRPMOD(s);

    const DayFluxes& day = s.day;
    const float p = s.climate.daily_precipitation[d];
    // water in = water out + change of the snow cover, within rounding
    const float in = p + excess_before + snow_before;
    const float out =
        s.surface.snow_water + day.runoff_today + day.infiltration_today + day.surface_evap_today;
    ASSERT_NEAR(in, out, 2e-5f * std::fmax(1.0f, in)) << "day " << d;
    ASSERT_GE(day.runoff_today, 0.0f) << d;
    ASSERT_GE(day.infiltration_today, 0.0f) << d;
    ASSERT_GE(day.pot_et_today, 0.0f) << d;
    ASSERT_GE(day.subsurface_evap_today, 0.0f) << d;
    ASSERT_GE(day.transpiration_today, 0.0f) << d;
    ASSERT_GE(day.et_today, day.surface_evap_today) << d;
    ASSERT_LE(day.surface_evap_today + day.subsurface_evap_today + day.transpiration_today,
              day.pot_et_today * 1.00001f + 1e-7f)
        << d;
    float extracted = 0.0f;
    for (int i = 1; i <= 7; ++i) {
      ASSERT_GE(s.segs.seg_et_extraction[i], 0.0f) << d;
      extracted += s.segs.seg_et_extraction[i];
    }
    ASSERT_NEAR(day.et_today, day.surface_evap_today + extracted, 1e-6f) << d;
    ASSERT_GE(s.surface.snow_ice, 0.0f) << d;
    ASSERT_LE(s.surface.snow_temp_index, 0.0f) << d;
    ASSERT_TRUE(std::isfinite(s.ez.soil_temperature[7])) << d;
    ASSERT_GE(s.surface.leaf_area_index, 0.0f) << d;

    froze = froze || s.surface.soil_frozen == 1;
    had_snow = had_snow || kind == 1;
    grew = grew || s.surface.leaf_area_index > 0.0f;
    peak_snow = std::fmax(peak_snow, s.surface.snow_water);
    // the driver hands any surface excess to runoff (runoff area 1.0)
    s.day.surface_excess = 0.0f;
  }
  EXPECT_TRUE(froze);
  EXPECT_TRUE(had_snow);
  EXPECT_TRUE(grew);
  EXPECT_GT(peak_snow, 0.5f);
}

}  // namespace
}  // namespace lysim::testing
