// Frozen soil and the daily snowpack.
//
// FRZCHK keeps a 30-day running mean of the air temperature and a counter of
// net warm days; the soil freezes when the mean is below freezing and the
// counter has run down, and thaws after enough warm days with bare ground.
//
// SNOW splits the day's precipitation into rain or snow and runs a one-layer
// pack: heat deficit, temperature-index melt with a seasonal melt factor, an
// energy balance on heavy rain, melt at the ground, liquid retention and
// refreezing, and a lagged, attenuated release of the excess water. The pack
// is kept in millimetres and degrees Celsius; what it hands on is in inches.
#include <cmath>

#include "state/units.hpp"
#include "surface/surface.hpp"

namespace lysim {

void FRZCHK(SimulationState& s) {
  SurfaceState& sf = s.surface;
  SiteDesign& site = s.site;
  const float t = s.climate.daily_temperature[s.calendar.day_of_year];

  // 30-day window, newest first
  sf.temp_sum_30 = sf.temp_sum_30 - sf.temp_last_30[30] + t;
  sf.temp_mean_30 = sf.temp_sum_30 / 30.0f;
  for (int i = 30; i >= 2; --i) sf.temp_last_30[i] = sf.temp_last_30[i - 1];
  sf.temp_last_30[1] = t;

  // cold days count the counter down, warm days up to its limit
  if (sf.thaw_counter > 0 && t < 32.0f) sf.thaw_counter -= 1;
  if (sf.thaw_counter < site.thaw_counter_limit && t >= 32.0f) sf.thaw_counter += 1;

  if (sf.soil_frozen != 1) {
    if (sf.temp_mean_30 < 32.0f && sf.thaw_counter == 0) {
      sf.soil_frozen = 1;
      site.thaw_counter_limit = site.thaw_days_needed;
    }
  }
  if (sf.soil_frozen == 1) {
    // snow_water is still the previous day's value here
    if (sf.snow_water <= 0.0f && sf.thaw_counter >= site.thaw_days_needed) {
      sf.soil_frozen = 0;
      site.thaw_counter_limit = (site.thaw_days_needed + 2) / 3;
      sf.thaw_counter = site.thaw_counter_limit;
    }
  }
}

namespace {

// Seasonal melt factor (mm/degC/day): a sine over the year around the
// equinox, sharpened towards a summer plateau at high latitudes.
float melt_factor(const SimulationState& s) {
  const SurfaceState& sf = s.surface;
  const int year = s.calendar.years[s.calendar.year_index];
  const int days = (year % 4 == 0) ? 366 : 365;
  int reference;
  if (s.site.latitude >= 0.0f)
    reference = (days == 366) ? 81 : 80;
  else
    reference = (days == 366) ? 264 : 263;
  int n = s.calendar.day_of_year - reference;
  if (n <= 0) n += days;

  const float range = sf.melt_factor_max - sf.melt_factor_min;
  const float sine = std::sin(static_cast<float>(n * 2) * 3.1416f / 366.0f);
  const float standard = 0.5f * range * sine + (sf.melt_factor_max + sf.melt_factor_min) * 0.5f;

  // v is the real fraction of a half-year (183 days) between the day and the
  // melt season, so the high-latitude weight ramps from 0 at 0.48 to 1 at
  // 0.70; divided in whole days it would be 0 on all days but one.
  float v;
  if (n >= 275)
    v = static_cast<float>(n - 275) / 183.0f;
  else if (n >= 92)
    v = static_cast<float>(275 - n) / 183.0f;
  else
    v = static_cast<float>(n + 91) / 183.0f;
  float a;
  if (v <= 0.48f)
    a = 0.0f;
  else if (v >= 0.70f)
    a = 1.0f;
  else
    a = (v - 0.48f) / 0.22f;
  const float high = (0.5f * sine + 0.5f) * a * range + sf.melt_factor_min;

  const float lat = std::fabs(s.site.latitude);
  if (lat <= 50.0f) return standard;
  if (lat >= 60.0f) return high;
  return standard + (high - standard) * (lat - 50.0f) / 10.0f;
}

}  // namespace

void SNOW(SimulationState& s, int& day_type) {
  SurfaceState& sf = s.surface;
  DayFluxes& day = s.day;
  const int d = s.calendar.day_of_year;
  const float ta = celsius_fitted(s.climate.daily_temperature[d]);  // degC
  const float pmm = s.climate.daily_precipitation[d] * kMmPerInch;  // mm
  const float hours = 24.0f;

  // the day's values, in mm
  float surface_mm = 0.0f;
  float outflow_mm = 0.0f;
  float ground_mm = 0.0f;
  float rain = 0.0f, snowfall = 0.0f, new_snow_deficit = 0.0f;
  float rain_melt = 0.0f, ground_rate = 0.0f, ground_liquid = 0.0f;
  float melt = 0.0f, air_deficit = 0.0f, rain_in_pack = 0.0f;

  // rain or snow
  if (ta < sf.snow_temp_threshold) {
    // water waiting at the surface joins the pack as liquid
    sf.snow_liquid = sf.snow_liquid + day.surface_excess * kMmPerInch;
    sf.snow_total = sf.snow_total + day.surface_excess * kMmPerInch;
    sf.snow_water = sf.snow_water + day.surface_excess;
    day.surface_excess = 0.0f;
    const float tn = std::fmin(ta, 0.0f);
    snowfall = pmm;
    sf.snow_ice = sf.snow_ice + snowfall;
    day_type = 1;
    if (sf.snow_ice == 0.0f) goto finish;
    new_snow_deficit = -tn * snowfall / 160.0f;
    if (snowfall > sf.new_snow_threshold) sf.snow_temp_index = tn;
  } else {
    surface_mm = pmm;
    rain = pmm;
    day_type = 2;
    if (sf.snow_ice == 0.0f) goto finish;  // bare ground: the rain reaches the soil
  }

  {
    // rain melt; melt at the snow-soil interface unless the soil is frozen
    rain_melt = rain * 0.0125f * std::fmax(ta, 0.0f);
    ground_rate = (sf.soil_frozen == 1) ? 0.0f : sf.ground_melt_rate;
    if (sf.snow_ice <= ground_rate) {
      ground_mm = sf.snow_ice + sf.snow_liquid;
      melt = 0.0f;
      goto complete_melt;
    }
    ground_liquid = ground_rate / sf.snow_ice * sf.snow_liquid;

    // melt factor
    const float mf = melt_factor(s);

    // heat exchange with the air and melt; the index is yesterday's, or
    // the new snow's temperature when heavy snow has just reset it
    const float tm = std::fmax(ta - sf.melt_base_temp, 0.0f);
    const float tc = std::fmin(ta, 0.0f);
    air_deficit = sf.neg_melt_factor * (mf / sf.melt_factor_max) * (sf.snow_temp_index - tc);
    sf.snow_temp_index = sf.snow_temp_index + sf.temp_index_weight * (ta - sf.snow_temp_index);
    if (sf.snow_temp_index > 0.0f) sf.snow_temp_index = 0.0f;
    melt = (tm > 0.0f) ? mf * tm : 0.0f;
    if (rain > sf.rain_on_snow_threshold) {
      // energy balance of rain on snow: radiation, condensation, convection
      const float x = 0.00738f * ta + 0.8072f;
      const float x2 = x * x;
      const float x4 = x2 * x2;
      const float x8 = x4 * x4;
      const float es =
          (x8 - 0.000019f * std::fabs(1.8f * ta + 48.0f) + 0.001316f) * 33.8639f;  // mb
      const float ea = 0.9f * es;
      const float tk = ta + 273.0f;
      const float tk2 = tk * tk;
      const float tk4 = tk2 * tk2;
      melt = tk4 * 1.171E-7f / 7.97f - 81.61f + 8.5f * sf.wind_function * (ea - 6.11f) +
             8.5f * sf.wind_function * 0.68f * ta + rain_melt;
      if (melt < 0.0f) melt = 0.0f;
    } else {
      melt = melt + rain_melt;
    }

    // apply: the rain enters the pack
    rain_in_pack = rain;
    surface_mm = 0.0f;
    if (air_deficit + sf.snow_heat_deficit < 0.0f) air_deficit = -sf.snow_heat_deficit;
    sf.snow_ice = sf.snow_ice - ground_rate;
    sf.snow_liquid = sf.snow_liquid - ground_liquid;
    ground_mm = ground_rate + ground_liquid;
    if (melt > 0.0f) {
      if (melt >= sf.snow_ice) {
        melt = sf.snow_ice + sf.snow_liquid;
        goto complete_melt;
      }
      sf.snow_ice = sf.snow_ice - melt;
    }

    // liquid water and refreezing
    const float water = melt + rain_in_pack;
    const float deficit_change = air_deficit + new_snow_deficit;
    const float capacity = sf.liquid_holding_fraction * sf.snow_ice;
    sf.snow_heat_deficit = sf.snow_heat_deficit + deficit_change;
    if (sf.snow_heat_deficit < 0.0f) sf.snow_heat_deficit = 0.0f;
    if (sf.snow_heat_deficit > 0.33f * sf.snow_ice) sf.snow_heat_deficit = 0.33f * sf.snow_ice;
    float excess;
    if (water + sf.snow_liquid >= capacity + sf.snow_heat_deficit) {
      excess = water + sf.snow_liquid - capacity - sf.snow_heat_deficit;
      sf.snow_liquid = capacity;
      sf.snow_ice = sf.snow_ice + sf.snow_heat_deficit;
      sf.snow_heat_deficit = 0.0f;
    } else if (water >= sf.snow_heat_deficit) {
      sf.snow_liquid = water + sf.snow_liquid - sf.snow_heat_deficit;
      sf.snow_ice = sf.snow_ice + sf.snow_heat_deficit;
      sf.snow_heat_deficit = 0.0f;
      excess = 0.0f;
    } else {
      sf.snow_ice = sf.snow_ice + water;
      sf.snow_heat_deficit = sf.snow_heat_deficit - water;
      excess = 0.0f;
    }
    if (sf.snow_heat_deficit == 0.0f) sf.snow_temp_index = 0.0f;

    // lag and attenuation of the excess water
    float outflow = 0.0f;
    if (excess != 0.0f) {
      if (excess >= 0.1f && sf.snow_ice >= 1.0f) {
        // Rounded half up by truncation, as the model has it (m is positive).
        // NOLINTNEXTLINE(bugprone-incorrect-roundings)
        int m = static_cast<int>(std::pow(4.0f * excess, 0.3f) + 0.5f);
        if (m < 1) m = 1;
        for (int j = 1; j <= m; ++j) {
          float l = sf.snow_ice * 0.03f * static_cast<float>(m) /
                    ((static_cast<float>(j) - 0.5f) * excess);
          if (l > 50.0f) l = 50.0f;
          const float lag = 5.33f * (1.0f - std::exp(-l));  // hours
          const int k = static_cast<int>((lag + hours) / hours + 1.0f);
          const float f = (lag + hours - static_cast<float>(k - 1) * hours) / hours;
          sf.snow_lag[k] = sf.snow_lag[k] + f * excess / static_cast<float>(m);
          sf.snow_lag[k - 1] = sf.snow_lag[k - 1] + (1.0f - f) * excess / static_cast<float>(m);
        }
      } else {
        sf.snow_lag[1] = sf.snow_lag[1] + excess;
      }
    }
    if (sf.snow_storage + sf.snow_lag[1] != 0.0f) {
      if (sf.snow_storage + sf.snow_lag[1] < 0.1f) {
        outflow = sf.snow_storage + sf.snow_lag[1];
        sf.snow_storage = 0.0f;
      } else {
        const float e = sf.snow_lag[1] / 24.0f;  // hourly inflow
        float x = 500.0f * (e / kMmPerInch) / std::pow(sf.snow_ice / kMmPerInch, 1.3f);
        if (x > 50.0f) x = 50.0f;
        const float r = 1.0f / (5.0f * std::exp(-x) + 1.0f);
        for (int hour = 1; hour <= 24; ++hour) {
          const float q = (e + sf.snow_storage) * r;
          outflow = outflow + q;
          sf.snow_storage = e + sf.snow_storage - q;
        }
        if (sf.snow_storage <= 0.001f) {
          outflow = outflow + sf.snow_storage;
          sf.snow_storage = 0.0f;
        }
      }
    }
    sf.snow_lag[1] = sf.snow_lag[2];
    sf.snow_lag[2] = sf.snow_lag[3];
    sf.snow_lag[3] = sf.snow_lag[4];
    sf.snow_lag[4] = 0.0f;
    outflow_mm = outflow;
    goto finish;
  }

complete_melt:
  // the whole pack leaves; the temperature index starts again at 0
  outflow_mm = melt + sf.snow_lag[1] + sf.snow_lag[2] + sf.snow_lag[3] + sf.snow_lag[4] +
               sf.snow_storage + rain_in_pack;
  sf.snow_ice = 0.0f;
  sf.snow_heat_deficit = 0.0f;
  sf.snow_liquid = 0.0f;
  sf.snow_temp_index = 0.0f;
  sf.snow_storage = 0.0f;
  sf.snow_lag.fill(0.0f);

finish:
  // back to inches
  sf.snow_total = sf.snow_ice + sf.snow_liquid + sf.snow_storage + sf.snow_lag[1] + sf.snow_lag[2] +
                  sf.snow_lag[3] + sf.snow_lag[4];
  day.ground_melt = ground_mm / kMmPerInch;
  day.snow_outflow = outflow_mm / kMmPerInch;
  day.surface_water_input = surface_mm / kMmPerInch + day.snow_outflow;
  sf.snow_water = sf.snow_total / kMmPerInch;
}

}  // namespace lysim
