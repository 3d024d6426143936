#pragma once
// Small hand-built profiles for the drainage tests: segment storages are
// water contents (vol/vol) times the segment thickness, as the set-up makes
// them.
#include "state/simulation_state.hpp"

namespace lysim::testing {

struct Soil {
  double porosity, field_capacity, wilting_point, residual;
  double ks;  // inches/day
  double pore_size_index, bubbling_pressure;
};

inline void set_segment(SimulationState& s, int i, double thickness, const Soil& soil,
                        int owner_layer, int type, double water_content) {
  auto& g = s.segs;
  g.seg_thickness_d[i] = thickness;
  g.seg_thickness[i] = static_cast<float>(thickness);
  g.seg_sat_storage_d[i] = soil.porosity * thickness;
  g.seg_fc_storage_d[i] = soil.field_capacity * thickness;
  g.seg_wp_storage_d[i] = soil.wilting_point * thickness;
  g.seg_residual_storage_d[i] = soil.residual * thickness;
  g.seg_sat_conductivity_d[i] = soil.ks;
  g.seg_pore_size_index_d[i] = soil.pore_size_index;
  g.seg_bubbling_pressure_d[i] = soil.bubbling_pressure;
  g.seg_owner_layer[i] = owner_layer;
  g.seg_layer[i] = owner_layer;
  g.seg_type[i] = type;
  g.seg_water_d[i] = water_content * thickness;
  g.seg_start_water_d[i] = g.seg_water_d[i];
}

// Water at the end of the last step, summed over segments first..last.
inline double stored_water(const SimulationState& s, int first, int last) {
  double w = 0;
  for (int i = first; i <= last; ++i) w += s.segs.seg_water_d[i] + s.segs.seg_change_d[i] / 2;
  return w;
}

}  // namespace lysim::testing
