// Start values of vegetation, soil temperature and snow; the profile set-up
// in its fixed order.
#include <cmath>

#include "setup/setup.hpp"
#include "setup/setup_internal.hpp"
#include "state/units.hpp"

namespace lysim {

// Fits one yearly wave, mean + a cos(w) + b sin(w), to n equally spaced values by summing them
// against the cosine and sine. Each value stands for the middle of its interval, hence the half
// step: with n = 12 the first month lies at 0.5/12 of the cycle. COMPUT evaluates the curve with
// the same half step, so the two must change together.
void DATFIT(int n, const float* values, float& mean, float& a, float& b) {
  const float fn = static_cast<float>(n);
  float sum = 0.0f, sum_cos = 0.0f, sum_sin = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const float x = values[i - 1];
    // 3.14159 as the fit has always used it.
    const float w = 2.0f * 3.14159f * (static_cast<float>(i) - 0.5f) / fn;
    sum = sum + x;
    sum_cos = sum_cos + x * std::cos(w);
    sum_sin = sum_sin + x * std::sin(w);
  }
  mean = sum / fn;
  // Over a full cycle the squared cosine or sine sums to n/2, so 2/n turns the sums into
  // amplitudes.
  a = 2.0f / fn * sum_cos;
  b = 2.0f / fn * sum_sin;
}

float COMPUT(float mean, float a, float b, int day, int period) {
  const float w = 6.283185f * (static_cast<float>(day) - 0.5f) / static_cast<float>(period);
  return mean + a * std::cos(w) + b * std::sin(w);
}

// Degree-days above the 5 degree base temperature of plant growth.
float AHU(int first_day, int last_day, float mean, float a, float b) {
  float sum = 0.0f;
  for (int d = first_day; d <= last_day; ++d) {
    const float v = COMPUT(mean, a, b, d, 366) - 5.0f;
    // Cold days add nothing rather than subtracting: a fitted 12 degrees gives 7, a fitted 3 gives
    // 0. An empty day range returns 0.
    if (v > 0.0f) sum = sum + v;
  }
  return sum;
}

namespace {

void vegetation_start(SimulationState& s) {
  auto& v = s.surface;
  const auto& normals = s.climate_headers.temperature_normals;
  v.base_temperature = 5.0f;
  v.optimal_temperature = 20.0f;

  float warmest = 0.0f;
  float coldest = 200.0f;
  float sum = 0.0f;
  for (int m = 1; m <= 12; ++m) {
    if (normals[m] > warmest) warmest = normals[m];
    if (normals[m] < coldest) coldest = normals[m];
    sum = sum + normals[m];
    v.monthly_temp_offset[m] = 0.25f;
  }
  v.annual_mean_temp = sum / 12.0f;
  v.temp_amplitude = (warmest - coldest) / 2.0f;
  v.temperature_stress = coldest;

  float mean = 0.0f, a = 0.0f, b = 0.0f;
  DATFIT(12, normals.data(), mean, a, b);

  const int start = s.site.growing_season_start;
  const int end = s.site.growing_season_end;
  float before_new_year = 0.0f;
  // A season inside one year leaves before_new_year at 0, so plants start without leaves. Equal
  // start and end days take the other branch.
  if (start < end) {
    v.season_heat_units = AHU(start, end, mean, a, b);
  } else {
    // The season runs across the new year.
    before_new_year = AHU(start, 365, mean, a, b);
    v.season_heat_units = before_new_year + AHU(1, end, mean, a, b);
  }
  // The floor also keeps the division below away from zero when the fitted curve hardly exceeds
  // the base temperature.
  if (v.season_heat_units < 30.0f) v.season_heat_units = 30.0f;

  // Share of the season's heat already gathered by January 1. With 300 units before the new year
  // and 900 after, it is 0.25; a maximum leaf area index of 4 then starts at 1.0 and biomass at
  // 100.
  v.heat_unit_fraction = before_new_year / v.season_heat_units;
  v.leaf_area_index = v.heat_unit_fraction * s.site.max_leaf_area_index;
  v.leaf_area_index_peak = v.leaf_area_index;
  v.residue = s.site.max_leaf_area_index * 8000.0f / 5.0f;
  v.cover_biomass = v.residue;
  v.biomass = v.leaf_area_index * 100.0f;
}

void soil_temperature_start(SimulationState& s) {
  auto& ez = s.ez;
  const auto& g = s.segs;
  float available_mm = 0.0f;
  float porosity_mm = 0.0f;
  float depth_above = 0.0f;
  for (int i = 1; i <= 7; ++i) {
    // Cumulative depth to the segment's bottom, not its thickness, so entry 7 is the depth of the
    // whole zone.
    ez.ez_seg_depth_mm[i] = depth_above + kMmPerInch * g.seg_thickness[i];
    depth_above = ez.ez_seg_depth_mm[i];
    ez.ez_seg_capacity_mm[i] = kMmPerInch * (g.seg_fc_storage[i] - g.seg_wp_storage[i]);
    available_mm = available_mm + kMmPerInch * (g.seg_water[i] - g.seg_wp_storage[i]);
    // Stays in inches, unlike the capacity and the depth beside it.
    ez.ez_seg_available[i] = g.seg_water[i] - g.seg_wp_storage[i];
    porosity_mm = porosity_mm + kMmPerInch * g.seg_sat_storage[i];
  }
  const float zone_mm = ez.ez_seg_depth_mm[7];
  const float p = porosity_mm / zone_mm;
  const float f = p / (p + 686.0f * std::exp(-5.63f * p));
  const float max_damping = 1000.0f + 2500.0f * f;  // mm
  const float wc = available_mm / ((0.356f - 0.144f * p) * zone_mm);
  const float r = (1.0f - wc) / (1.0f + wc);
  // Dry soil (wc = 0) gives r = 1 and a depth of 500 mm; wc = 1 gives r = 0 and the full
  // max_damping.
  s.surface.damping_depth = max_damping * std::exp(std::log(500.0f / max_damping) * (r * r));
}

}  // namespace

void INITIA(SimulationState& s) {
  vegetation_start(s);
  soil_temperature_start(s);
}

void SNOCOEF(SimulationState& s) {
  auto& v = s.surface;
  // The early return leaves the melt coefficients and the state of the pack as they stand.
  if (s.site.moisture_option >= 2) {
    // After the warm-up year the pack of its last day goes on. The year end
    // keeps the start snow with the year's balance terms (s.year); the site
    // copy follows it.
    s.site.start_snow_water = s.year.start_snow_water;
    s.site.initial_snow = s.year.start_snow_water;
    v.snow_water = s.year.start_snow_water;
    return;
  }
  v.melt_factor_max = 5.2f;
  v.melt_factor_min = 2.0f;
  v.neg_melt_factor = 0.6f;
  v.temp_index_weight = 0.3f;
  v.melt_base_temp = 0.0f;
  v.snow_temp_threshold = 0.0f;
  v.liquid_holding_fraction = 0.01f;
  v.ground_melt_rate = 0.5f;
  v.initial_liquid_fraction = 0.01f;
  v.wind_function = 0.262f * (1.0f + 0.24f * s.site.wind_speed);
  v.new_snow_threshold = 1.5f * 24.0f;
  v.rain_on_snow_threshold = 0.25f * 24.0f;

  v.snow_total = 0.0f;
  v.snow_ice = 0.0f;
  v.snow_heat_deficit = 0.0f;
  v.snow_liquid = 0.0f;
  v.snow_temp_index = 0.0f;
  v.snow_storage = 0.0f;
  for (int i = 1; i <= 4; ++i) v.snow_lag[i] = 0.0f;
  v.snow_water = 0.0f;
  s.site.start_snow_water = s.site.initial_snow;
  s.year.start_snow_water = s.site.initial_snow;
}

// Run once per record read: SGMNT converts units and divides the yearly inflows in place, so a
// second call would scale them again. CNTRLD comes first because SGMNT cuts at the liner layers it
// finds, and INITIA needs the segment storages SGMNT fills.
void setup_profile(SimulationState& s) {
  CNTRLD(s);
  SGMNT(s);
  retention_parameters(s);
  // The sums over the top seven segments are those ETCOEF forms.
  ETCOEF(s);
  setup_detail::segment_water_copies(s);  // also keeps seg_initial_water
  // Relies on the segment counts and types left by SGMNT.
  setup_detail::subprofile_bounds(s);
  setup_detail::reset_day_values(s);
  INITIA(s);
  s.calendar.day_of_year = 0;
  s.climate.days_in_year = 365;
}

}  // namespace lysim
