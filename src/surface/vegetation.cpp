// The cover crop and the soil temperature under it.
//
// SOLT: temperature at the bottom of the evaporative zone from a damped
// yearly wave, shifted by today's surface anomaly (air temperature under the
// shade of biomass and snow). TSTR: temperature stress of plant growth.
// CRPMOD: residue decay, biomass growth limited by water and temperature,
// heat units and the leaf area index through the growing season.
#include <cmath>

#include "state/units.hpp"
#include "surface/surface.hpp"

namespace lysim {

void SOLT(SimulationState& s) {
  SurfaceState& sf = s.surface;
  const int d = s.calendar.day_of_year;

  if (sf.cover_biomass < 0.0f) sf.cover_biomass = 0.0f;
  if (sf.cover_biomass > 20000.0f) sf.cover_biomass = 20000.0f;
  const float cv = sf.cover_biomass;
  float cover = cv / (cv + std::exp(7.563f - 0.0001297f * cv));

  const float snow_mm = sf.snow_water * kMmPerInch;
  if (snow_mm > 120.0f) {
    cover = 1.0f;
  } else if (sf.snow_water > 0.0f) {
    cover = std::fmax(cover, snow_mm / (snow_mm + std::exp(6.055f - 0.3002f * snow_mm)));
  }

  const float angle = static_cast<float>(d - 200) / 58.13f;  // radians
  const float ta = celsius_exact(s.climate.daily_temperature[d]);
  float bare = ta + 5.0f * sf.monthly_temp_offset[s.calendar.month];
  if (s.climate.daily_solar_radiation[d] != 0.0f) bare = bare - 5.0f;
  const float surface = (1.0f - cover) * bare + cover * sf.optimal_temperature;
  const float anomaly = surface - (sf.annual_mean_temp + sf.temp_amplitude * std::cos(angle));

  for (int l = 1; l <= kZoneSegments; ++l) {
    const float z = -s.ez.ez_seg_depth_mm[l] / sf.damping_depth;
    if (std::fabs(z) < 37.0f)
      s.ez.soil_temperature[l] =
          sf.annual_mean_temp + (sf.temp_amplitude * std::cos(angle + z) + anomaly) * std::exp(z);
    else
      s.ez.soil_temperature[l] = sf.annual_mean_temp;
  }
}

void TSTR(SurfaceState& sf, float dta, float ta) {
  const float tb = sf.base_temperature;
  const float to = sf.optimal_temperature;
  if (ta > to) dta = 2.0f * to - tb - ta;  // above the optimum stress mirrors the cold side
  const float ratio = (to - ta) / dta;     // a zero dta gives an infinite ratio
  const float r = ratio * ratio;
  sf.temperature_stress = (r > 200.0f) ? 0.0f : std::exp(-0.1054f * r);
  if (ta - 5.0f <= sf.annual_mean_temp - 15.0f) sf.temperature_stress = 0.0f;
}

namespace {

enum class Phase { dormant, season_start, growing, season_end };

Phase phase_of_day(int start, int end, int day) {
  if (start < end) {
    if (day < start) return Phase::dormant;
    if (day == start) return Phase::season_start;
    if (day < end) return Phase::growing;
    if (day == end) return Phase::season_end;
    return Phase::dormant;
  }
  // a season across the new year
  if (day > start) return Phase::growing;
  if (day == start) return Phase::season_start;
  if (day < end) return Phase::growing;
  if (day == end) return Phase::season_end;
  return Phase::dormant;
}

}  // namespace

void CRPMOD(SimulationState& s) {
  SurfaceState& sf = s.surface;
  const int d = s.calendar.day_of_year;
  const int start = s.site.growing_season_start;
  const int end = s.site.growing_season_end;
  float water_stress = 0.0f;

  // residue decay, limited by soil temperature and the water of segment 7
  const float t7 = s.ez.soil_temperature[7];
  const float w7 = s.ez.ez_seg_available[7] * kMmPerInch / s.ez.ez_seg_capacity_mm[7];
  const float f = 0.9f * t7 / (t7 + std::exp(9.93f - 0.312f * t7)) + 0.1f;
  const float decay = 0.05f * std::fmin(f, w7);
  sf.residue = (1.0f - decay) * sf.residue;

  // all-year covers
  if (start == 0 && d == 30) sf.heat_unit_fraction = 0.0f;
  if (start == 367 && d == 210) sf.heat_unit_fraction = 0.0f;
  if ((start == 0 && end == 367) || (start == 367 && end == 0))
    sf.biomass = (1.0f - decay) * sf.biomass;

  // biomass that covers the soil: 80 % of the standing crop plus the residue
  // (kg/ha)
  sf.cover_biomass = 0.8f * sf.biomass + sf.residue;

  // growth by phase of the growing season
  switch (phase_of_day(start, end, d)) {
    case Phase::dormant:
      ETCHK(s, water_stress);
      return;
    case Phase::season_end:
      sf.residue = sf.residue + 0.53f * sf.biomass;
      sf.biomass = 0.0f;
      sf.leaf_area_index = 0.0f;
      ETCHK(s, water_stress);
      return;
    case Phase::season_start:
      sf.heat_unit_fraction = 0.0f;
      sf.biomass = 0.0f;
      break;
    case Phase::growing:
      break;
  }

  // growing day; ETCHK sees yesterday's leaf area index
  ETCHK(s, water_stress);
  const float ta = celsius_exact(s.climate.daily_temperature[d]);
  const float dta = ta - sf.base_temperature;
  if (dta > 0.0f)
    TSTR(sf, dta, ta);
  else
    sf.temperature_stress = 0.0f;
  const float intercepted = 0.5f * s.climate.daily_solar_radiation[d] *
                            (1.0f - std::exp(-0.65f * (sf.leaf_area_index + 0.05f)));
  sf.biomass = sf.biomass + intercepted * std::fmin(water_stress, sf.temperature_stress);
  if (sf.biomass < 0.0f) sf.biomass = 0.0f;
  if (ta > sf.base_temperature)
    sf.heat_unit_fraction =
        sf.heat_unit_fraction + (ta - sf.base_temperature) / sf.season_heat_units;
  if (sf.heat_unit_fraction > 0.75f) {
    // decline: the index falls back from its peak as the season ripens
    const float left = 1.0f - sf.heat_unit_fraction;
    sf.leaf_area_index = 16.0f * sf.leaf_area_index_peak * (left * left);
  } else {
    const float b = 0.8f * sf.biomass;
    sf.leaf_area_index = b / (b + 5512.0f * std::exp(-0.000608f * b)) * s.site.max_leaf_area_index;
    sf.leaf_area_index_peak = sf.leaf_area_index;
  }
  if (sf.leaf_area_index < 0.0f) sf.leaf_area_index = 0.0f;
}

}  // namespace lysim
