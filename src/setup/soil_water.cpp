// Soil-water characteristics of the layers and segments, initial moisture,
// extraction depth and the resets before the warm-up year.
#include <cmath>

#include "setup/setup.hpp"
#include "setup/setup_internal.hpp"

namespace lysim {

void layer_soil_characteristics(SimulationState& s) {
  auto& l = s.layers;
  for (int j = 1; j <= s.site.layer_count; ++j) {
    // A membrane holds no water; it gets placeholder soil values so that its
    // Brooks-Corey parameters are defined.
    if (l.layer_type[j] == kGeomembrane) {
      l.porosity[j] = 0.04f;
      l.field_capacity[j] = 0.03f;
      l.wilting_point[j] = 0.02f;
      l.initial_water[j] = 0.04f;
    }

    // Residual water content from the wilting point as read (before the
    // wilting point is corrected).
    const float w0 = l.wilting_point[j];
    if (w0 < 0.04f) {
      l.residual_water[j] = 0.6f * w0;
    } else {
      l.residual_water[j] = 0.253f * w0 + 0.014f;
    }
    if (w0 < 0.02f) l.residual_water[j] = 0.75f * w0;

    if (l.wilting_point[j] <= 0.0f) l.wilting_point[j] = 0.001f;
    if (l.field_capacity[j] <= l.wilting_point[j])
      l.field_capacity[j] = l.wilting_point[j] + 0.001f;
    if (l.porosity[j] <= l.field_capacity[j]) l.porosity[j] = l.field_capacity[j] + 0.001f;

    const float p = l.porosity[j];
    const float f = l.field_capacity[j];
    const float w = l.wilting_point[j];
    const float r = l.residual_water[j];
    // Brooks-Corey fit through field capacity (0.33 bar) and wilting point
    // (15 bar): the pressure ratio is 45, ln 45 = 3.80666256.
    l.pore_size_index[j] = std::log((f - r) / (w - r)) / 3.80666256f;
    const float lambda = l.pore_size_index[j];
    const float sat_ratio = (f - r) / (p - r);
    l.bubbling_pressure[j] = std::pow(sat_ratio, 1.0f / lambda) * 1033.4f / 3.0f;
    if (l.bubbling_pressure[j] > 103.34f) l.bubbling_pressure[j] = 103.34f;

    const float k = l.sat_conductivity[j];
    float coef =
        k * 1485216.0f * std::pow(l.bubbling_pressure[j] / 103.34f, 3.0f * lambda + 2.0f) + 2.44f;
    if (sat_ratio < 0.2f) coef = 3.3f;
    if (k < 0.000005f) coef = 3.3f;
    if (coef < 3.3f) coef = 3.3f;
    if (coef > 5.5f) coef = 5.5f;
    l.layer_evap_coef[j] = coef;

    if (l.layer_type[j] == kGeomembrane) {
      l.porosity[j] = 0.0f;
      l.field_capacity[j] = 0.0f;
      l.wilting_point[j] = 0.0f;
      l.initial_water[j] = 0.0f;
    }
  }
}

namespace setup_detail {

void initial_moisture(SimulationState& s, int j) {
  auto& l = s.layers;
  const int option = s.site.moisture_option;
  // Option 1 (initial water given in the record) keeps the value read.
  if (option == 0 || option == 2) l.initial_water[j] = l.field_capacity[j];
  if (l.layer_type[j] == kGeomembrane) l.initial_water[j] = 0.0f;
  // barrier soils start saturated
  if (l.layer_type[j] == kBarrierSoil) l.initial_water[j] = l.porosity[j];
}

namespace {

// Thickness-weighted sums of one segment, before division by its thickness.
struct SegmentSums {
  float sat = 0, fc = 0, wp = 0, residual = 0, water = 0;
  float conductivity = 0, pore_size = 0, bubbling = 0, evap = 0;
  float inflow = 0;
};

void add_layer_part(const Layers& l, int j, float d, SegmentSums& m) {
  m.sat = m.sat + d * l.porosity[j];
  m.fc = m.fc + d * l.field_capacity[j];
  m.wp = m.wp + d * l.wilting_point[j];
  m.residual = m.residual + d * l.residual_water[j];
  m.water = m.water + d * l.initial_water[j];
  m.conductivity = m.conductivity + d * l.sat_conductivity[j];
  m.pore_size = m.pore_size + d * l.pore_size_index[j];
  m.bubbling = m.bubbling + d * l.bubbling_pressure[j];
  m.evap = m.evap + d * l.layer_evap_coef[j];
  m.inflow = m.inflow + d * l.subsurface_inflow[j] / l.thickness[j];
}

}  // namespace

void segment_properties(SimulationState& s) {
  auto& l = s.layers;
  auto& g = s.segs;
  const int layer_count = s.site.layer_count;
  Table<SegmentSums, kMaxSegments> sums;

  // Segments 1 to 7 may span several layers: walk down the layers.
  float top = 0.0f;
  float seg_bottom = 0.0f;
  int j = 1;
  float layer_bottom = l.thickness[1];
  for (int i = 1; i <= 7; ++i) {
    seg_bottom = seg_bottom + g.seg_thickness[i];
    while (top >= layer_bottom && j < layer_count) {  // starts at a layer bottom
      j = j + 1;
      layer_bottom = layer_bottom + l.thickness[j];
    }
    for (;;) {
      const float d = (seg_bottom <= layer_bottom ? seg_bottom : layer_bottom) - top;
      add_layer_part(l, j, d, sums[i]);
      // A layer opens in the first segment that takes a part of it, however
      // thin; it closes in the last one taking more than 0.0001 inch.
      if (l.layer_first_seg[j] == 0) l.layer_first_seg[j] = i;
      if (d > 0.0001f) l.layer_last_seg[j] = i;
      g.seg_type[i] = l.layer_type[j];
      // Past the bottom layer only a rounding sliver could remain.
      if (seg_bottom <= layer_bottom || j >= layer_count) {
        top = seg_bottom;
        break;
      }
      top = layer_bottom;
      j = j + 1;
      layer_bottom = layer_bottom + l.thickness[j];
    }
  }
  l.layer_first_seg[1] = 1;

  // Segments 8 onward lie in one layer each.
  for (int i = 8; i <= g.seg_count; ++i) {
    const int src = g.seg_layer[i];
    const int owner = g.seg_owner_layer[i];
    const float d = g.seg_thickness[i];
    SegmentSums& m = sums[i];
    m.sat = d * l.porosity[src];
    m.fc = d * l.field_capacity[src];
    m.wp = d * l.wilting_point[src];
    m.residual = d * l.residual_water[src];
    m.water = d * l.initial_water[src];
    m.conductivity = d * l.sat_conductivity[src];
    m.pore_size = d * l.pore_size_index[src];
    m.bubbling = d * l.bubbling_pressure[src];
    m.evap = d * l.layer_evap_coef[src];
    if (is_soil_segment(g.seg_type[i])) {
      m.inflow = l.subsurface_inflow[owner] * d / l.thickness[owner];
    } else {
      m.inflow = l.subsurface_inflow[owner];
      if (g.seg_type[i] == kSegmentBarrierUnderMembrane)
        m.inflow = m.inflow + l.subsurface_inflow[owner - 1];
    }
    if (owner != g.seg_owner_layer[i - 1]) l.layer_first_seg[owner] = i;
    l.layer_last_seg[owner] = i;
  }

  for (int i = 1; i <= g.seg_count; ++i) {
    const SegmentSums& m = sums[i];
    const float d = g.seg_thickness[i];
    g.seg_sat_storage[i] = m.sat;
    g.seg_fc_storage[i] = m.fc;
    g.seg_wp_storage[i] = m.wp;
    g.seg_residual_storage[i] = m.residual;
    g.seg_water[i] = m.water;
    g.seg_inflow[i] = m.inflow;
    g.seg_sat_conductivity[i] = m.conductivity * 24.0f * 1417.3f / d;  // cm/s to inches/day
    g.seg_pore_size_index[i] = m.pore_size / d;
    g.seg_bubbling_pressure[i] = m.bubbling / d;
    g.seg_evap_coef[i] = m.evap / d;

    g.seg_thickness_d[i] = g.seg_thickness[i];
    g.seg_sat_storage_d[i] = g.seg_sat_storage[i];
    g.seg_fc_storage_d[i] = g.seg_fc_storage[i];
    g.seg_wp_storage_d[i] = g.seg_wp_storage[i];
    g.seg_residual_storage_d[i] = g.seg_residual_storage[i];
    g.seg_sat_conductivity_d[i] = g.seg_sat_conductivity[i];
    g.seg_pore_size_index_d[i] = g.seg_pore_size_index[i];
    g.seg_bubbling_pressure_d[i] = g.seg_bubbling_pressure[i];
    g.seg_inflow_d[i] = g.seg_inflow[i];
  }
}

void extraction_depth(SimulationState& s) {
  const auto& g = s.segs;
  float k7 = 0.0f;
  for (int i = 1; i <= 7; ++i) k7 = k7 + s.site.top_segment_weights[i] * g.seg_sat_conductivity[i];
  k7 = k7 / 34016.0f;  // inches/day back to cm/s
  const float x = -std::log10(k7);
  float depth = 4.606745f * std::pow(1.595155f, x);
  if (depth < 18.0f) depth = 18.0f;
  if (depth > 48.0f) depth = 48.0f;
  s.site.extraction_depth = depth;
  if (s.site.evap_zone_depth < depth) s.site.extraction_depth = s.site.evap_zone_depth;
}

void segment_water_copies(SimulationState& s) {
  auto& g = s.segs;
  for (int i = 1; i <= g.seg_count; ++i) {
    g.seg_water_d[i] = g.seg_water[i];
    g.seg_initial_water[i] = g.seg_water[i];
  }
}

void reset_day_values(SimulationState& s) {
  auto& g = s.segs;
  auto& sp = s.sub;
  for (int i = 1; i <= kMaxSegments; ++i) {
    g.seg_change_d[i] = 0.0;
    g.seg_prev_change_d[i] = 0.0;
    g.seg_et_extraction[i] = 0.0f;
    // Also cleared here, or the liner segments and the first day of the
    // warm-up year would inherit the last changes of the previous cell.
    g.seg_change_copy_d[i] = 0.0;
  }
  s.day.runoff_today = 0.0f;
  s.surface.soil_evap_sum = 0.0f;
  s.surface.stage2_days = 0;
  for (int k = 1; k <= kMaxSubprofiles; ++k) {
    sp.lateral_drainage[k] = 0.0;
    sp.percolation[k] = 0.0;
    sp.liner_head[k] = 0.0;
  }
  for (int k = 1; k <= kMaxLiners; ++k) sp.recirc_drained[k] = 0.0;
  s.drain_memo = DrainageMemo{};  // the drainage step's pow results start afresh
  s.day.surface_excess = 0.0f;
  for (int k = 2; k <= kMaxSubprofiles; ++k) sp.subprofile_excess[k] = 0.0f;
}

}  // namespace setup_detail
}  // namespace lysim
