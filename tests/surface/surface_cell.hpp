/*
 * Prepares a complete SimulationState by hand, so that a test can call one surface process without
 * running a simulation. The fixture refills its state before each test body; the body then
 * overwrites the fields it is about, calls the process and reads the results back from the same
 * state. Today's weather is stored under the calendar's current day, so a test that moves the day
 * must do so before it sets the weather.
 */
#pragma once
// A hand-filled cell for the surface processes: a 10-inch evaporative zone of
// seven segments (porosity 0.45, field capacity 0.30, wilting point 0.10,
// water 0.25), the snow constants the set-up gives every cell, an empty pack
// and a 30-day window at 33 degF.
#include <gtest/gtest.h>

#include "state/simulation_state.hpp"
#include "surface/surface.hpp"

namespace lysim::testing {

inline void fill_surface_cell(SimulationState& s) {
  s.calendar.year_index = 1;
  s.calendar.years[1] = 2013;
  s.calendar.day_of_year = 100;
  s.calendar.month = 4;
  s.climate.daily_temperature.fill(50.0f);
  s.climate.daily_precipitation.fill(0.0f);
  s.climate.daily_solar_radiation.fill(300.0f);

  SiteDesign& site = s.site;
  site.latitude = 47.5f;
  site.wind_speed = 8.0f;
  site.daily_humidity.fill(70.0f);
  site.growing_season_start = 120;
  site.growing_season_end = 270;
  site.max_leaf_area_index = 3.0f;
  site.evap_zone_depth = 10.0f;
  site.extraction_depth = 10.0f;
  site.runoff_area_fraction = 1.0f;
  site.thaw_days_needed = 10;
  site.thaw_counter_limit = 4;
  site.evap_coef = 4.5f;
  site.stage1_evap_limit = 0.36f;

  // Index 0 is a dummy, since segments count from 1. The other seven add up to the 10 inches of
  // evap_zone_depth, so the two must change together.
  const float thickness[8] = {0, 0.5f, 1.0f, 1.5f, 2.0f, 2.0f, 1.5f, 1.5f};
  Segments& sg = s.segs;
  sg.seg_count = 7;
  float depth_mm = 0.0f;
  for (int i = 1; i <= 7; ++i) {
    sg.seg_thickness[i] = thickness[i];
    sg.seg_sat_storage[i] = 0.45f * thickness[i];
    sg.seg_fc_storage[i] = 0.30f * thickness[i];
    sg.seg_wp_storage[i] = 0.10f * thickness[i];
    sg.seg_water[i] = 0.25f * thickness[i];
    sg.seg_water_d[i] = sg.seg_water[i];
    sg.seg_sat_conductivity[i] = 10.0f;
    // A running sum, so each entry is the depth of its segment's bottom: 12.7 mm for the first,
    // 254 mm for the seventh.
    depth_mm = depth_mm + 25.4f * thickness[i];
    s.ez.ez_seg_depth_mm[i] = depth_mm;
    // Capacity is in millimetres but available water stays in inches: 2.54 mm and 0.075 inch for
    // the first segment.
    s.ez.ez_seg_capacity_mm[i] = 25.4f * (sg.seg_fc_storage[i] - sg.seg_wp_storage[i]);
    s.ez.ez_seg_available[i] = sg.seg_water[i] - sg.seg_wp_storage[i];
  }

  SurfaceState& sf = s.surface;
  sf.melt_factor_max = 5.2f;
  sf.melt_factor_min = 2.0f;
  sf.neg_melt_factor = 0.6f;
  sf.temp_index_weight = 0.3f;
  sf.wind_function = 0.262f * (1.0f + 0.24f * site.wind_speed);
  sf.melt_base_temp = 0.0f;
  sf.snow_temp_threshold = 0.0f;
  sf.liquid_holding_fraction = 0.01f;
  sf.ground_melt_rate = 0.5f;
  sf.new_snow_threshold = 1.5f * 24.0f;
  sf.rain_on_snow_threshold = 0.25f * 24.0f;

  sf.temp_last_30.fill(33.0f);
  // Sum and mean must agree with the window above: 30 x 33 = 990.
  sf.temp_sum_30 = 990.0f;
  sf.temp_mean_30 = 33.0f;

  sf.base_temperature = 5.0f;
  sf.optimal_temperature = 20.0f;
  sf.annual_mean_temp = 10.0f;
  sf.temp_amplitude = 8.0f;
  sf.monthly_temp_offset.fill(0.25f);
  sf.season_heat_units = 1500.0f;
  sf.damping_depth = 2000.0f;
  sf.cover_biomass = 4800.0f;
  sf.residue = 4800.0f;
}

struct SurfaceCell : ::testing::Test {
  SimulationState s;
  void SetUp() override { fill_surface_cell(s); }
  // today's weather
  void weather(float temp_f, float precip_in, float solar = 300.0f) {
    const int d = s.calendar.day_of_year;
    s.climate.daily_temperature[d] = temp_f;
    s.climate.daily_precipitation[d] = precip_in;
    s.climate.daily_solar_radiation[d] = solar;
  }
};

}  // namespace lysim::testing
