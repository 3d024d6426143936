// Actual evapotranspiration.
//
// EVAPOT splits the day's potential evapotranspiration into evaporation at
// the surface (snowmelt, the pack itself, intercepted rain, ponded water and
// ground melt), soil evaporation in two stages and plant transpiration, and
// sets the day's infiltration. ETCHK, called later in the day by the crop
// model, draws the soil evaporation and transpiration demands from the seven
// evaporative-zone segments and returns the plant water stress.
#include <cmath>

#include "state/units.hpp"
#include "surface/surface.hpp"

namespace lysim {

void EVAPOT(SimulationState& s) {
  DayFluxes& day = s.day;
  SurfaceState& sf = s.surface;
  const int d = s.calendar.day_of_year;
  const float t = s.climate.daily_temperature[d];  // degF

  // the surface input now holds only the rain that reached the ground
  day.surface_water_input = day.surface_water_input - day.snow_outflow;
  day.surface_evap_today = 0.0f;
  day.transpiration_today = 0.0f;
  day.subsurface_evap_today = 0.0f;
  day.interception_today = 0.0f;
  float melt_energy = 0.0f;  // H, inches of evaporation spent on melt
  float evap_outflow = 0.0f, evap_snow = 0.0f, evap_excess = 0.0f, evap_ground = 0.0f;
  float soil_evap = 0.0f;

  // the day's potential evapotranspiration (inches) and its two terms
  const float ta = celsius_fitted(t);
  float rad_term = 0.0f, aero_term = 0.0f;
  POTET(s, rad_term, aero_term);

  // snow-surface test temperature: the air on a wet day, the dew point on a dry one
  float tx;
  if (s.climate.daily_precipitation[d] > 0.0f)
    tx = ta;
  else
    tx = 0.1f * ta + (0.9f * ta + 112.0f) * std::pow(s.site.daily_humidity[d] / 100.0f, 0.125f) -
         112.0f;

  // a pack no colder than the air: nothing evaporates
  if (sf.snow_water > 0.0f && tx >= sf.snow_temp_index) {
    day.infiltration_today = day.surface_water_input + day.snow_outflow + day.surface_excess +
                             day.ground_melt - day.runoff_today;
    sf.soil_evap_sum = sf.soil_evap_sum - day.infiltration_today;
    if (sf.soil_evap_sum < 0.0f) sf.soil_evap_sum = 0.0f;
    return;
  }

  // demand still available
  float avail = day.pot_et_today;
  if (sf.snow_water > 0.0f || day.snow_outflow > 0.0f) {
    // energy spent melting the outflow (0.1367 + 0.024 per inch)
    melt_energy = 0.1607f * day.snow_outflow;
    avail = day.pot_et_today - melt_energy;
    if (melt_energy > day.pot_et_today) {
      melt_energy = day.pot_et_today;
      avail = 0.0f;
    }
    // evaporation of the outflow
    evap_outflow = std::fmin(avail, day.snow_outflow);
    avail = avail - evap_outflow;
    day.snow_outflow = day.snow_outflow - evap_outflow;
    // sublimation from the pack
    evap_snow = 0.8615f * avail;
    if (evap_snow >= sf.snow_water) {
      evap_snow = sf.snow_water;
      melt_energy = melt_energy + 0.1607f * evap_snow;
      avail = avail - evap_snow / 0.8615f;
      // the pack is gone; its temperature index is kept
      sf.snow_water = 0.0f;
      sf.snow_total = 0.0f;
      sf.snow_ice = 0.0f;
      sf.snow_heat_deficit = 0.0f;
      sf.snow_liquid = 0.0f;
      sf.snow_storage = 0.0f;
      sf.snow_lag.fill(0.0f);
    } else {
      melt_energy = melt_energy + 0.1607f * evap_snow;
      avail = 0.0f;
      const float keep = (sf.snow_water - evap_snow) / sf.snow_water;
      sf.snow_ice = sf.snow_ice * keep;
      sf.snow_heat_deficit = sf.snow_heat_deficit * keep;
      sf.snow_liquid = sf.snow_liquid * keep;
      sf.snow_storage = sf.snow_storage * keep;
      for (int k = 1; k <= 4; ++k) sf.snow_lag[k] = sf.snow_lag[k] * keep;
      sf.snow_water = sf.snow_water - evap_snow;
      sf.snow_total = sf.snow_ice + sf.snow_liquid + sf.snow_storage + sf.snow_lag[1] +
                      sf.snow_lag[2] + sf.snow_lag[3] + sf.snow_lag[4];
    }
  } else {
    // interception of rain by the cover
    const float rain = day.surface_water_input;
    if (rain > 0.0f) {
      float capacity;
      if (sf.cover_biomass >= 14000.0f)
        capacity = 0.05f;
      else
        capacity = (sf.cover_biomass + 0.1f) * 0.05f / 14000.0f;
      float intercepted;
      if (rain / capacity >= 88.0f)
        intercepted = capacity;
      else
        intercepted = (1.0f - std::exp(-rain / capacity)) * capacity;
      day.interception_today = std::fmin(intercepted, avail);
      avail = avail - day.interception_today;
    }
  }

  // water waiting at the surface and ground melt
  if (day.surface_excess > 0.0f) {
    evap_excess = std::fmin(avail, day.surface_excess);
    avail = avail - evap_excess;
    day.surface_excess = day.surface_excess - evap_excess;
  }
  if (day.ground_melt > 0.0f) {
    evap_ground = std::fmin(avail, day.ground_melt);
    avail = avail - evap_ground;
    day.ground_melt = day.ground_melt - evap_ground;
  }

  // infiltration; a deficit is taken from runoff, then from interception
  day.infiltration_today = day.surface_water_input + day.snow_outflow + day.surface_excess +
                           day.ground_melt - day.runoff_today - day.interception_today;
  if (day.infiltration_today < 0.0f) {
    day.runoff_today = day.runoff_today + day.infiltration_today;
    day.infiltration_today = 0.0f;
    if (day.runoff_today < 0.0f) {
      day.interception_today = day.interception_today + day.runoff_today;
      day.runoff_today = 0.0f;
    }
  }

  // evaporation at the surface: snowmelt outflow, the pack, intercepted rain,
  // ponded water and ground melt (inches)
  day.surface_evap_today =
      evap_outflow + evap_snow + day.interception_today + evap_excess + evap_ground;

  // no soil evaporation or transpiration from frozen or cold soil
  if (!(avail > 0.0f && day.pot_et_today - day.surface_evap_today - melt_energy > 0.0f &&
        sf.soil_frozen != 1 && t >= 23.0f)) {
    sf.soil_evap_sum = sf.soil_evap_sum - day.infiltration_today;
    if (sf.soil_evap_sum < 0.0f) sf.soil_evap_sum = 0.0f;
    return;
  }

  // potential soil evaporation under the cover
  const float aero_share = std::fmax(0.0f, (1.0f - sf.cover_biomass * 7.143E-5f) * aero_term);
  float potential_soil = (rad_term + aero_share) * sf.soil_cover_index;
  if (potential_soil > avail) potential_soil = avail;
  if (potential_soil < 0.0f) potential_soil = 0.0f;

  // stage one: the soil evaporates at the potential rate
  if (sf.soil_evap_sum <= s.site.stage1_evap_limit) {
    soil_evap = potential_soil;
    avail = avail - potential_soil;
    sf.soil_evap_sum = sf.soil_evap_sum + soil_evap - day.infiltration_today;
    if (sf.soil_evap_sum < 0.0f) sf.soil_evap_sum = 0.0f;
    if (sf.soil_evap_sum <= s.site.stage1_evap_limit) sf.stage2_days = 0;
  }
  // stage two: declining with the square root of its days; it runs on the
  // very day the stage-one sum passes the limit as well
  if (sf.soil_evap_sum > s.site.stage1_evap_limit) {
    sf.stage2_days += 1;
    const float days = static_cast<float>(sf.stage2_days);
    const float stage2 =
        (std::sqrt(days) - std::sqrt(days - 1.0f)) * s.site.evap_coef / kMmPerInch;  // mm to inches
    if (stage2 >= potential_soil) {
      soil_evap = potential_soil;
      avail = 0.0f;
    } else {
      soil_evap = std::fmax(stage2, 0.0f);
      avail = avail - soil_evap;
    }
    sf.soil_evap_sum = sf.soil_evap_sum + soil_evap - day.infiltration_today;
    if (sf.soil_evap_sum < 0.0f) sf.soil_evap_sum = 0.0f;
  }

  // soil evaporation demand of the day (inches)
  day.subsurface_evap_today = soil_evap;

  // potential transpiration, full demand from a leaf area index of 3
  float transp = day.pot_et_today * sf.leaf_area_index / 3.0f;
  if (transp > avail) {
    transp = avail;
    avail = 0.0f;
  }
  if (transp < 0.0f) transp = 0.0f;
  const float limit = day.pot_et_today - melt_energy - day.surface_evap_today - soil_evap;
  if (transp > limit) {
    transp = limit;
    if (transp < 0.0f) {
      day.subsurface_evap_today = day.subsurface_evap_today + transp;
      transp = 0.0f;
    }
  }
  day.transpiration_today = transp;
}

void ETCHK(SimulationState& s, float& water_stress) {
  DayFluxes& day = s.day;
  Segments& sg = s.segs;
  EvapZone& ez = s.ez;
  float& depth = s.site.extraction_depth;

  // the soil's demand (inches); without one the day's evapotranspiration is
  // the surface evaporation alone
  const float demand = day.subsurface_evap_today + day.transpiration_today;
  if (demand <= 0.0f) {
    day.et_today = day.surface_evap_today;
    for (int i = 1; i <= kZoneSegments; ++i) sg.seg_et_extraction[i] = 0.0f;
    water_stress = 0.0f;
    return;
  }

  // soil evaporation spread over the extraction depth
  Table<float, kZoneSegments> evap, through, capacity, plant_avail, taken;
  float rem = day.subsurface_evap_today;
  float carry = 0.0f;
  float top = 0.0f, bottom = 0.0f;
  float flow = day.infiltration_today;  // water passing down through the segments
  for (int i = 1; i <= kZoneSegments; ++i) {
    evap[i] = 0.0f;
    through[i] = 0.0f;
    capacity[i] = sg.seg_fc_storage[i] - sg.seg_wp_storage[i];
    // mid-step water of the drainage plus today's water from above
    ez.ez_seg_available[i] = static_cast<float>(sg.seg_change_copy_d[i] / 2 + sg.seg_water[i] -
                                                sg.seg_wp_storage[i] + flow);
    if (ez.ez_seg_available[i] < 0.0f) ez.ez_seg_available[i] = 0.0f;
    float surplus = 0.0f;
    if (ez.ez_seg_available[i] > sg.seg_sat_storage[i]) {
      surplus = ez.ez_seg_available[i] - sg.seg_sat_storage[i];
      ez.ez_seg_available[i] = sg.seg_sat_storage[i];
    }
    if (top < depth) {
      // what the segment cannot pass on evaporates first
      if (surplus > sg.seg_sat_conductivity[i]) {
        evap[i] = std::fmin(surplus - sg.seg_sat_conductivity[i], rem);
        through[i] = evap[i];
        rem = rem - evap[i];
        flow = sg.seg_sat_conductivity[i];
      } else {
        flow = surplus;
      }
      if (rem > 0.0f) {
        bottom = bottom + sg.seg_thickness[i];
        float q = day.subsurface_evap_today * WFS(top, bottom, depth) + carry;
        if (q > rem) q = rem;
        float given;
        if (bottom <= depth) {
          given = std::fmin(q, ez.ez_seg_available[i]);
          carry = q - given;
          rem = rem - given;
          evap[i] = evap[i] + given;
        } else {
          given = std::fmin(q, (depth - top) * ez.ez_seg_available[i] / sg.seg_thickness[i]);
          carry = q - given;
          rem = rem - given;
          evap[i] = evap[i] + given;
          // demand the zone could not meet is dropped
          day.subsurface_evap_today = day.subsurface_evap_today - rem;
          s.surface.soil_evap_sum = s.surface.soil_evap_sum - rem;
          if (s.surface.soil_evap_sum < 0.0f) s.surface.soil_evap_sum = 0.0f;
          rem = 0.0f;
        }
      }
      top = bottom;
    }
  }

  // plant-available water left after evaporation
  for (int i = 1; i <= kZoneSegments; ++i)
    plant_avail[i] = std::fmax(0.0f, ez.ez_seg_available[i] - evap[i] + through[i]);

  // transpiration by fixed depth weights; unmet demand moves down
  for (int i = 1; i <= kZoneSegments; ++i) taken[i] = 0.0f;
  if (day.transpiration_today > 0.0f) {
    float unmet = 0.0f;
    float total = 0.0f;
    for (int i = 1; i <= kZoneSegments; ++i) {
      const float want = day.transpiration_today * s.site.top_segment_weights[i] + unmet;
      float limit = capacity[i] / 4.0f;
      if (plant_avail[i] > capacity[i]) limit = limit + (plant_avail[i] - capacity[i]);
      taken[i] = std::fmin(std::fmin(want, limit), plant_avail[i]);
      total = total + taken[i];
      unmet = want - taken[i];
    }
    day.transpiration_today = total;
  }

  // what each segment gives up; the water stress is the share of the soil
  // demand met
  float extracted = 0.0f;
  for (int i = 1; i <= kZoneSegments; ++i) {
    sg.seg_et_extraction[i] = evap[i] + taken[i];
    extracted = extracted + sg.seg_et_extraction[i];
  }
  day.et_today = day.surface_evap_today + extracted;
  water_stress = (day.et_today - day.surface_evap_today) / demand;
}

float WFS(float top, float bottom, float depth) {
  // cumulative share of the soil-evaporation demand above relative depth x
  auto share = [](float x) {
    const float x2 = x * x;
    const float x3 = x2 * x;
    const float x4 = x2 * x2;
    return 0.00047591771f + 3.1452899f * x - 4.319952f * x2 + 3.089057f * x3 - 0.9150572f * x4;
  };
  const float a = std::fmin(top / depth, 1.0f);
  const float b = std::fmin(bottom / depth, 1.0f);
  if (a < b) return share(b) - share(a);
  return 0.0f;
}

}  // namespace lysim
