#pragma once
// Small profiles for the set-up tests, filled as the record reader leaves
// them (thicknesses in inches with design_data_units 1, so that segment
// thicknesses can be written exactly; the example cell uses metric units).
#include <initializer_list>
#include <memory>

#include "setup/setup.hpp"
#include "setup/setup_internal.hpp"
#include "state/simulation_state.hpp"

namespace lysim::testing {

struct TestLayer {
  int type;
  float thickness;
  float porosity = 0.45f, field_capacity = 0.3f, wilting_point = 0.15f;
  float sat_conductivity = 0.001f;
  float drain_length = 0.0f, drain_slope = 0.0f;
  int placement_quality = 0;
};

inline std::unique_ptr<SimulationState> make_state(float evap_zone_depth,
                                                   std::initializer_list<TestLayer> layers,
                                                   int design_units = 1) {
  auto s = std::make_unique<SimulationState>();
  s->site.evap_zone_depth = evap_zone_depth;
  s->site.design_data_units = design_units;
  s->site.runoff_area_fraction = 100.0f;
  s->site.cn_option = 1;
  s->site.curve_number = 80.0f;
  s->site.moisture_option = 0;
  s->site.cell_area = 6.25f;
  s->site.wind_speed = 5.0f;
  s->site.max_leaf_area_index = 4.0f;
  s->site.growing_season_start = 120;
  s->site.growing_season_end = 270;
  const float normals[12] = {5.46f,  6.96f,  8.62f,  10.69f, 14.46f, 17.32f,
                             20.10f, 20.44f, 17.14f, 12.87f, 7.86f,  5.76f};
  for (int m = 1; m <= 12; ++m) s->climate_headers.temperature_normals[m] = normals[m - 1];
  int j = 0;
  for (const auto& l : layers) {
    ++j;
    s->layers.layer_type[j] = l.type;
    s->layers.thickness[j] = l.thickness;
    s->layers.porosity[j] = l.porosity;
    s->layers.field_capacity[j] = l.field_capacity;
    s->layers.wilting_point[j] = l.wilting_point;
    s->layers.sat_conductivity[j] = l.sat_conductivity;
    s->layers.drain_length[j] = l.drain_length;
    s->layers.drain_slope[j] = l.drain_slope;
    s->layers.placement_quality[j] = l.placement_quality;
  }
  s->site.layer_count = j;
  return s;
}

// Record values through SGMNT (what the segmentation tests look at).
inline void segment(SimulationState& s) {
  layer_soil_characteristics(s);
  CNTRLD(s);
  SGMNT(s);
}

}  // namespace lysim::testing
