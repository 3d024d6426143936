// Penman potential evapotranspiration with a net radiation from the albedo
// (snow, soil or cover) and a clear-sky radiation from latitude and season.
// Returns the radiation and aerodynamic terms apart: soil evaporation uses
// them again.
#include <cmath>

#include "surface/surface.hpp"

namespace lysim {

void POTET(SimulationState& s, float& rad_term, float& aero_term) {
  SurfaceState& sf = s.surface;
  const int d = s.calendar.day_of_year;
  const float humidity = s.site.daily_humidity[d];      // percent
  const float rs = s.climate.daily_solar_radiation[d];  // langleys/day

  // soil cover index
  sf.cover_biomass = std::fmin(sf.cover_biomass, 40000.0f);
  sf.soil_cover_index = std::exp(-0.000029f * (sf.cover_biomass + 0.1f));

  // albedo: snow over 5 mm, else soil weighted with vegetation
  float albedo;
  if (sf.snow_water > 0.19685f) {
    albedo = 0.6f;
  } else {
    albedo = 0.23f;
    if (sf.leaf_area_index > 0.0f)
      albedo = 0.23f * sf.soil_cover_index + 0.23f * (1.0f - sf.soil_cover_index);
  }

  // air temperature in kelvin and degrees Celsius
  const float tk = (s.climate.daily_temperature[d] - 32.0f) * 5.0f / 9.0f + 273.0f;
  const float tc = tk - 273.0f;

  // vapour pressures (mb) and the slope of the saturation curve (mb/degC)
  const float x = 0.00738f * tc + 0.8072f;
  const float x2 = x * x;
  const float x3 = x2 * x;
  const float x4 = x2 * x2;
  const float x7 = x4 * x3;
  const float x8 = x4 * x4;
  const float es = (x8 - 0.000019f * std::fabs(1.8f * tc + 48.0f) + 0.001316f) * 33.8639f;
  const float ea = humidity / 100.0f * es;
  const float slope = (0.05904f * x7 - 0.0000342f) * 33.8639f;

  // clear-sky net long-wave loss (langleys/day)
  const float tk2 = tk * tk;
  const float tk4 = tk2 * tk2;
  const float rb = tk4 * (0.39f - 0.05f * std::sqrt(ea)) * 1.171E-7f;

  // sun geometry
  const float phi = s.site.latitude * 6.2832f / 360.0f;
  const float decl = 0.4102f * std::sin((static_cast<float>(d) - 80.25f) * 0.0172f);
  const float y = -std::tan(phi) * std::tan(decl);
  float sunset;
  if (y > 1.0f)
    sunset = 0.0f;  // the sun does not rise
  else if (y < -1.0f)
    sunset = 3.1416f;  // the sun does not set
  else
    sunset = std::acos(y);
  const float distance = 1.0f + 0.0335f * std::sin((static_cast<float>(d) + 88.2f) * 0.0172f);

  // clear-sky solar radiation
  const float rso =
      0.8f * distance * 889.2305f *
      (sunset * std::sin(phi) * std::sin(decl) + std::cos(phi) * std::cos(decl) * std::sin(sunset));

  // cloudiness coefficients
  float a, b;
  if (humidity < 50.0f) {
    a = 1.2f;
    b = -0.2f;
  } else if (humidity < 75.0f) {
    a = 1.1f;
    b = -0.1f;
  } else {
    a = 1.0f;
    b = 0.0f;
  }

  // With the sun below the horizon all day (polar night) there is no
  // clear-sky radiation to compare with: Rs/Rso is taken as 1, a clear sky,
  // so the long-wave loss is the clear-sky one and the result stays finite.
  const float cloud = (rso > 0.0f) ? a * rs / rso : a;
  const float rl = (cloud + b) * rb;

  // net radiation
  float rn = (1.0f - albedo) * rs - rl;
  if (rn < 0.0f) rn = 0.0f;

  // radiation and aerodynamic terms (inches/day); the wind function takes the
  // wind speed in mph
  const float wind = 1.0f + 0.2394f * s.site.wind_speed;
  rad_term = slope / (slope + 0.68f) * rn / 1480.82f;  // 1480.82 langleys per inch evaporated
  aero_term = (es - ea) * (0.68f / (slope + 0.68f)) * 15.36f * wind / 1480.82f;

  // potential evapotranspiration of the day, never negative (inches)
  s.day.pot_et_today = rad_term + aero_term;
  if (s.day.pot_et_today < 0.0f) s.day.pot_et_today = 0.0f;
}

}  // namespace lysim
