// Per-cell coefficients of the daily processes: curve-number retention,
// soil evaporation, drainage time steps; and the layer water at the start of
// the reported run.
#include <cmath>

#include "setup/setup.hpp"
#include "setup/setup_internal.hpp"
#include "state/units.hpp"

namespace lysim {

using setup_detail::is_liner;

namespace {

// Curve number for dry antecedent conditions (AMC I) from the average one.
float dry_curve_number(float n) {
  const float n2 = n * n;
  const float n3 = n2 * n;
  const float n4 = n2 * n2;
  return 0.3750701f * n + 0.002756779f * n2 - 0.00001638951f * n3 + 0.0000005142644f * n4;
}

// A lateral drainage layer given without a drainage length or slope drains
// over 1 foot at a slope of 0.00001 percent; the daily drainage, the mound
// and the input echo use these values from here on.
void default_drain_geometry(Layers& l, int d) {
  if (l.drain_length[d] == 0.0f) l.drain_length[d] = 1.0f;
  if (l.drain_slope[d] == 0.0f) l.drain_slope[d] = 0.00001f;
}

// Drainage time steps a lateral drainage layer needs: twice the number of
// times per day its drainable water could drain at the limiting conductivity,
// plus two.
int step_count(const Layers& l, int d, float k_min) {
  const float q =
      l.sat_conductivity[d] * l.thickness[d] * l.drain_slope[d] / (l.drain_length[d] * 1200.0f);
  const float kc = q > k_min ? k_min : q;
  const float t = (l.porosity[d] - l.field_capacity[d]) * l.thickness[d] * kCmPerInch /
                  (kc * 86400.0f);  // days
  const float per_day = 1.0f / t;
  // Any count above the limit of 288 steps is cut to it, so a huge (or
  // undefined) ratio is held to a value an integer can take.
  if (!(per_day < 1.0e6f)) return per_day > 0.0f ? 2000002 : 2;
  return 2 * static_cast<int>(per_day) + 2;
}

// Layer water at the start of the reported run (second pass of SETUPS).
void start_layer_water(SimulationState& s, Table<float, kMaxLayers>& w) {
  const auto& l = s.layers;
  const auto& g = s.segs;
  const auto& sp = s.sub;
  for (int j = 1; j <= kMaxLayers; ++j) w[j] = 0.0f;

  // Water of segment i, as the driver and the report see it (32-bit).
  auto seg_w = [&](int i) {
    return static_cast<float>(g.seg_change_copy_d[i] / 2.0 + g.seg_water_d[i]);
  };

  // Subprofile 1: each segment's water is shared among the layers it
  // overlaps, the same walk as the final storage of the report.
  const int last_seg = sp.subprofile_seg_count[1];
  int i = 1;
  float z_top = 0.0f;
  float z_bottom = g.seg_thickness[1];
  float z_layer = 0.0f;
  bool walk_ended = false;
  for (int j = 1; j <= sp.subprofile_liner_layer[1] && !walk_ended; ++j) {
    if (is_liner(l.layer_type[j])) break;
    z_layer = z_layer + l.thickness[j];
    for (;;) {
      if (g.seg_owner_layer[i] >= j) {
        if (z_bottom > z_layer) {
          // The segment reaches into the next layer.
          w[j] = w[j] + (z_layer - z_top) * seg_w(i) / g.seg_thickness[i];
          z_top = z_layer;
          break;
        }
        w[j] = w[j] + (z_bottom - z_top) * seg_w(i) / g.seg_thickness[i];
      }
      i = i + 1;
      if (i > last_seg || !is_soil_segment(g.seg_type[i])) {
        walk_ended = true;
        break;
      }
      z_top = z_bottom;
      z_bottom = z_bottom + g.seg_thickness[i];
      if (g.seg_layer[i] > j) break;
    }
  }

  // Later subprofiles: soil segments count whole in their owner layer.
  for (int m = sp.subprofile_seg_count[1] + 1; m <= g.seg_count; ++m) {
    if (is_soil_segment(g.seg_type[m])) {
      w[g.seg_owner_layer[m]] = w[g.seg_owner_layer[m]] + static_cast<float>(seg_w(m));
    }
  }

  // Liners keep their initial content throughout the run.
  for (int j = 1; j <= s.site.layer_count; ++j) {
    if (is_liner(l.layer_type[j])) w[j] = l.initial_water[j] * l.thickness[j];
  }
}

}  // namespace

void retention_parameters(SimulationState& s) {
  auto& site = s.site;
  site.max_retention_normal = 1000.0f / dry_curve_number(site.curve_number) - 10.0f;
  const float frozen_cn = site.curve_number < 80.0f ? 95.0f : 98.0f;
  site.max_retention_frozen = 1000.0f / dry_curve_number(frozen_cn) - 10.0f;
}

void ETCOEF(SimulationState& s) {
  auto& site = s.site;
  float coef = 0.0f;
  for (int i = 1; i <= 7; ++i) coef = coef + site.top_segment_weights[i] * s.segs.seg_evap_coef[i];
  if (coef < 3.3f) coef = 3.3f;
  if (coef > 5.1f) coef = 5.1f;
  site.evap_coef = coef;
  site.stage1_evap_limit = std::pow(coef - 3.0f, 0.42f) * 23.0f / kMmPerInch;
}

namespace setup_detail {

void drainage_time_steps(SimulationState& s) {
  auto& l = s.layers;
  auto& sp = s.sub;
  for (int k = 1; k <= 6; ++k) sp.drain_steps[k] = 4;

  // Limiting conductivity of subprofile 1: its least permeable soil above
  // the first liner, doubled, at most 0.0005 cm/s.
  float k_min = l.sat_conductivity[1];
  for (int j = 2; j <= s.site.layer_count; ++j) {
    if (is_liner(l.layer_type[j])) break;
    if (l.sat_conductivity[j] < k_min) k_min = l.sat_conductivity[j];
  }
  k_min = 2.0f * k_min;
  if (k_min > 0.0005f) k_min = 0.0005f;

  if (sp.subprofile_drain_layer[1] >= 2) {
    default_drain_geometry(l, sp.subprofile_drain_layer[1]);
    sp.drain_steps[1] = step_count(l, sp.subprofile_drain_layer[1], k_min);
    if (sp.drain_steps[1] < 4) sp.drain_steps[1] = 4;
  }

  // The liner conductivity is one value kept from one subprofile to the
  // next; every liner kind sets it before it is used.
  float k_liner = 0.0f;
  for (int k = 2; k <= 5; ++k) {
    if (sp.subprofile_liner_layer[k] <= 1) continue;
    // Conductivity of the liner above subprofile k.
    const int lin = sp.subprofile_liner_layer[k - 1];
    const int above = lin - 1;
    const int first = lin + 1;
    if (l.layer_type[above] == kBarrierSoil) k_liner = l.sat_conductivity[above];
    if (l.layer_type[lin] == kBarrierSoil) k_liner = l.sat_conductivity[lin];
    if (l.layer_type[above] == kGeomembrane) k_liner = k_liner * 0.001f;
    if (l.layer_type[lin] == kGeomembrane) {
      if (l.layer_type[above] == kBarrierSoil) {
        k_liner = k_liner * 0.004f;
      } else {
        const float ka = l.sat_conductivity[above];
        const float kf = l.sat_conductivity[first];
        k_liner = 0.004f * (ka < kf ? ka : kf);
        if (k_liner > 0.000005f) k_liner = 0.000005f;
      }
    }
    if (2.0f * k_liner < k_min) k_min = 2.0f * k_liner;

    const int drain = sp.subprofile_drain_layer[k];
    const int to = drain > 0 ? drain : sp.subprofile_liner_layer[k];
    for (int j = first; j <= to; ++j) {
      if (l.sat_conductivity[j] < k_min) k_min = l.sat_conductivity[j];
    }
    if (drain > 1) {
      default_drain_geometry(l, drain);
      sp.drain_steps[k] = step_count(l, drain, k_min);
    }
  }

  for (int k = 1; k <= 6; ++k) {
    if (sp.drain_steps[k] < 4) sp.drain_steps[k] = 4;
    if (k >= 2 && sp.drain_steps[k] > 48) sp.drain_steps[k] = 48;
    if (k == 1 && sp.drain_steps[k] > 288) sp.drain_steps[k] = 288;
  }
}

}  // namespace setup_detail

void SETUPS(SimulationState& s, Table<float, kMaxLayers>& layer_start_water,
            Table<double, kMaxSegments>& seg_change_d,
            Table<double, kMaxSegments>& seg_prev_change_d, float& excess2, float& excess3,
            float& excess4, float& excess5, float& excess6) {
  if (s.site.moisture_option <= 1) {
    setup_detail::drainage_time_steps(s);
    return;
  }
  s.day.surface_excess = 0.0f;
  excess2 = 0.0f;
  excess3 = 0.0f;
  excess4 = 0.0f;
  excess5 = 0.0f;
  excess6 = 0.0f;
  start_layer_water(s, layer_start_water);
  for (int i = 1; i <= kMaxSegments; ++i) {
    s.segs.seg_change_copy_d[i] = 0.0;
    seg_change_d[i] = 0.0;
    seg_prev_change_d[i] = 0.0;
  }
}

}  // namespace lysim
