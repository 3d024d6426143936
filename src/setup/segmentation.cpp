// Liner groups, subprofiles and the column of computation segments.
#include <string>

#include "base/errors.hpp"
#include "layout/layout.hpp"
#include "setup/setup.hpp"
#include "setup/setup_internal.hpp"
#include "state/units.hpp"

namespace lysim {

using setup_detail::is_liner;

namespace {

[[noreturn]] void reject_profile(const SimulationState& s, const std::string& what) {
  throw InputError("soil and design file, cell " + std::to_string(s.site.cell_number) + ": " +
                   what);
}

// Appends one segment cut from a soil layer (type 1 or 2).
void add_soil_segment(SimulationState& s, int& n, int j, float thickness) {
  auto& g = s.segs;
  n = n + 1;
  g.seg_thickness[n] = thickness;
  g.seg_layer[n] = j;
  g.seg_owner_layer[n] = j;
  g.seg_type[n] = s.layers.layer_type[j];
}

// A soil layer below the evaporative zone is cut into pieces of at most
// 18 inches, with 12-inch pieces at its top and bottom.
void cut_soil_layer(SimulationState& s, int& n, int j, float r) {
  if (r > 36.0f) {
    add_soil_segment(s, n, j, 12.0f);
    add_soil_segment(s, n, j, r - 24.0f);
    add_soil_segment(s, n, j, 12.0f);
  } else if (r > 18.0f) {
    add_soil_segment(s, n, j, 12.0f);
    add_soil_segment(s, n, j, r - 12.0f);
  } else {
    add_soil_segment(s, n, j, r);
  }
}

// A barrier soil liner gets one segment; its kind tells the leakage whether
// a membrane lies on it or another liner layer follows it.
void cut_barrier_layer(SimulationState& s, int& n, int j, float r, int last_layer) {
  auto& g = s.segs;
  n = n + 1;
  g.seg_thickness[n] = r;
  g.seg_layer[n] = j;
  g.seg_type[n] = kSegmentBarrier;
  if (j != last_layer) g.seg_type[n] = kSegmentBarrierAboveLiner;
  if (s.layers.layer_type[j - 1] == kGeomembrane) g.seg_type[n] = kSegmentBarrierUnderMembrane;
}

// A membrane has no thickness worth a segment: a lone membrane (the last
// layer of its group, not lying on barrier soil) is represented by a proxy
// segment in the soil that controls its leakage. The soil below is taken
// only when it is less permeable than the soil above.
void cut_membrane_layer(SimulationState& s, int& n, int j, int last_layer) {
  const auto& l = s.layers;
  auto& g = s.segs;
  if (j != last_layer || l.layer_type[j - 1] == kBarrierSoil) return;
  n = n + 1;
  if (j + 1 <= s.site.layer_count && l.sat_conductivity[j + 1] < l.sat_conductivity[j - 1]) {
    g.seg_thickness[n] = l.thickness[j + 1] <= 18.0f ? l.thickness[j + 1] : 12.0f;
    g.seg_type[n] = kSegmentMembraneOnSoilBelow;
    g.seg_layer[n] = j + 1;
  } else {
    g.seg_thickness[n] = g.seg_thickness[n - 1];
    g.seg_type[n] = kSegmentMembraneOnSoilAbove;
    g.seg_layer[n] = j - 1;
  }
}

void design_conversions(SimulationState& s) {
  auto& site = s.site;
  auto& l = s.layers;
  site.runoff_area_fraction = site.runoff_area_fraction / 100.0f;
  const bool metric = site.design_data_units == 2;
  if (metric) site.initial_snow = site.initial_snow / kMmPerInch;
  site.start_snow_water = site.initial_snow;
  s.year.start_snow_water = site.initial_snow;
  if (!metric) return;
  site.slope_length = site.slope_length * 3.281f;
  site.total_subsurface_inflow = site.total_subsurface_inflow / kMmPerInch;
  for (int j = 1; j <= site.layer_count; ++j) {
    l.install_defects[j] = l.install_defects[j] / 2.471f;  // per hectare to per acre
    l.pinhole_density[j] = l.pinhole_density[j] / 2.471f;
    l.thickness[j] = l.thickness[j] / kCmPerInch;                  // cm to inches
    l.drain_length[j] = l.drain_length[j] * 3.281f;                // m to feet
    l.subsurface_inflow[j] = l.subsurface_inflow[j] / kMmPerInch;  // mm to inches
  }
}

// The evaporative zone cannot reach into the first liner.
void cap_evaporative_zone(SimulationState& s) {
  auto& site = s.site;
  const auto& l = s.layers;
  float depth = 0.0f;
  for (int j = 1; j <= s.sub.subprofile_liner_layer[1]; ++j) {
    if (is_liner(l.layer_type[j])) break;
    depth = depth + l.thickness[j];
  }
  if (depth < site.evap_zone_depth) {
    *s.notes.console += layout::free_format("", {depth, site.evap_zone_depth});
    *s.notes.console += '\n';
    site.evap_zone_depth = depth;
  }
}

// Seven segments dividing the evaporative zone, thin at the surface, and the
// layers they begin in and end in.
void zone_segments(SimulationState& s) {
  auto& g = s.segs;
  const auto& l = s.layers;
  const float e = s.site.evap_zone_depth;
  g.seg_thickness[1] = e / 36.0f;
  g.seg_thickness[2] = 5.0f * e / 36.0f;
  for (int i = 3; i <= 6; ++i) g.seg_thickness[i] = e / 6.0f;
  float top6 = 0.0f;
  for (int i = 1; i <= 6; ++i) top6 = top6 + g.seg_thickness[i];
  g.seg_thickness[7] = e - top6;

  int j = 1;
  float bottom = l.thickness[1];
  float depth = 0.0f;
  for (int i = 1; i <= 7; ++i) {
    depth = depth + g.seg_thickness[i];
    g.seg_layer[i] = j;
    // The zone never reaches below the profile except by a rounding sliver;
    // the last layer then holds the segment's bottom.
    while (depth > bottom && j < s.site.layer_count) {
      j = j + 1;
      bottom = bottom + l.thickness[j];
    }
    g.seg_owner_layer[i] = j;
  }
}

// Cuts layers first..last of a subprofile below the evaporative zone, the
// whole thickness of each layer (subprofiles 2 to 5).
void cut_subprofile_layers(SimulationState& s, int& n, int first, int last) {
  const auto& l = s.layers;
  for (int j = first; j <= last; ++j) {
    s.segs.seg_owner_layer[n + 1] = j;
    const float r = l.thickness[j];
    if (l.layer_type[j] == kBarrierSoil) {
      cut_barrier_layer(s, n, j, r, last);
    } else if (l.layer_type[j] == kGeomembrane) {
      cut_membrane_layer(s, n, j, last);
    } else {
      cut_soil_layer(s, n, j, r);
    }
  }
}

void layer_segments(SimulationState& s) {
  auto& sp = s.sub;
  const auto& l = s.layers;
  const int layer_count = s.site.layer_count;
  const float e = s.site.evap_zone_depth;
  int n = 7;

  // Subprofile 1: only the part of each layer below the evaporative zone.
  float top = e + 0.0002f;
  float bottom = 0.0f;
  const int last1 = sp.subprofile_liner_layer[1];
  for (int j = 1; j <= last1; ++j) {
    s.segs.seg_owner_layer[n + 1] = j;
    bottom = bottom + l.thickness[j];
    if (bottom <= e + 0.0001f) continue;  // the layer lies within the zone
    const float r = bottom - top;
    if (l.layer_type[j] == kBarrierSoil) {
      cut_barrier_layer(s, n, j, r, last1);
    } else if (l.layer_type[j] == kGeomembrane) {
      cut_membrane_layer(s, n, j, last1);
    } else {
      cut_soil_layer(s, n, j, r);
    }
    top = bottom;
  }
  sp.subprofile_seg_count[1] = n;

  int above = n;  // segments of the subprofiles above
  bool ended = false;
  for (int k = 2; k <= 5; ++k) {
    if (layer_count <= sp.subprofile_liner_layer[k - 1]) {
      ended = true;
      break;
    }
    cut_subprofile_layers(s, n, sp.subprofile_liner_layer[k - 1] + 1, sp.subprofile_liner_layer[k]);
    sp.subprofile_seg_count[k] = n - above;
    above = n;
  }
  if (!ended && layer_count > sp.subprofile_liner_layer[5]) {
    // Below the fifth liner group there are only soil layers.
    for (int j = sp.subprofile_liner_layer[5] + 1; j <= sp.subprofile_liner_layer[6]; ++j) {
      cut_soil_layer(s, n, j, l.thickness[j]);
    }
  }
  sp.subprofile_seg_count[6] = n - sp.subprofile_seg_count[1] - sp.subprofile_seg_count[2] -
                               sp.subprofile_seg_count[3] - sp.subprofile_seg_count[4] -
                               sp.subprofile_seg_count[5];
  s.segs.seg_count = n;
}

// Contact case of the membrane of each liner, from the kind of segment that
// carries its leakage and the conductivity of the soil in contact.
void membrane_contact_cases(SimulationState& s) {
  auto& sp = s.sub;
  const auto& g = s.segs;
  int last = 0;
  for (int k = 1; k <= 5; ++k) {
    if (k >= 2 && sp.subprofile_liner_layer[k] <= 0) continue;
    last = last + sp.subprofile_seg_count[k];
    const float kc = s.layers.sat_conductivity[g.seg_layer[last]];
    switch (g.seg_type[last]) {
      case kSegmentBarrierUnderMembrane:
        sp.subprofile_liner_case[k] = 3;
        break;
      case kSegmentBarrierAboveLiner:
        sp.subprofile_liner_case[k] = 4;
        break;
      case kSegmentMembraneOnSoilBelow:
        if (kc > 0.0999f) {
          sp.subprofile_liner_case[k] = 1;
        } else if (kc > 0.0000999f) {
          sp.subprofile_liner_case[k] = 2;
        } else {
          sp.subprofile_liner_case[k] = 3;
        }
        break;
      case kSegmentMembraneOnSoilAbove: {
        const float free_flow = k == 1 ? 0.0999f : 0.099f;
        if (kc > free_flow) {
          sp.subprofile_liner_case[k] = 1;
        } else if (kc > 0.0000999f) {
          sp.subprofile_liner_case[k] = 2;
        } else {
          sp.subprofile_liner_case[k] = 4;
        }
        break;
      }
      default:
        break;
    }
    if (sp.subprofile_fml_quality[k] == 6) {  // membrane with a geotextile
      if (sp.subprofile_liner_case[k] == 2 || sp.subprofile_liner_case[k] == 3) {
        sp.subprofile_liner_case[k] = 5;
      } else if (sp.subprofile_liner_case[k] == 4) {
        sp.subprofile_liner_case[k] = 6;
      }
    }
  }
}

}  // namespace

void CNTRLD(SimulationState& s) {
  auto& sp = s.sub;
  auto& l = s.layers;
  const int layer_count = s.site.layer_count;
  // The liner rules look at the layer above each liner.
  if (layer_count >= 1 && is_liner(l.layer_type[1])) {
    reject_profile(s, "layer 1 is a liner (type " + std::to_string(l.layer_type[1]) +
                          "); the first layer must be a soil layer (type 1 or 2)");
  }
  for (int k = 1; k <= 6; ++k) sp.subprofile_liner_layer[k] = 0;
  for (int k = 1; k <= 5; ++k) {
    sp.subprofile_fml_quality[k] = 0;
    sp.subprofile_drain_layer[k] = 0;
  }

  int n = 0;
  for (int j = 1; j <= layer_count; ++j) {
    l.receives_recirc[j] = 0;
    l.has_inflow[j] = 0;
    if (!is_liner(l.layer_type[j])) continue;
    if (j == 1 || !is_liner(l.layer_type[j - 1])) {
      n = n + 1;
      if (n > 5) {
        reject_profile(s, "layer " + std::to_string(j) +
                              " begins a sixth liner group; at most five groups of adjacent "
                              "liner layers (type 3 or 4) are allowed");
      }
    }
    if (n > 0) sp.subprofile_liner_layer[n] = j;
    if (l.layer_type[j] == kGeomembrane) {
      if (l.placement_quality[j] < 1 || l.placement_quality[j] > 6) l.placement_quality[j] = 4;
      sp.subprofile_fml_quality[n] = l.placement_quality[j];
    }
  }

  for (int k = 1; k <= 5; ++k) {
    const int liner = sp.subprofile_liner_layer[k];
    if (liner >= 2 && l.layer_type[liner - 1] == kLateralDrainage) {
      sp.subprofile_drain_layer[k] = liner - 1;
    } else if (liner > 2 && l.layer_type[liner - 2] == kLateralDrainage) {
      sp.subprofile_drain_layer[k] = liner - 2;
    }
  }

  if (layer_count >= 1 && !is_liner(l.layer_type[layer_count])) {
    if (n == 0 || layer_count > sp.subprofile_liner_layer[n]) {
      sp.subprofile_liner_layer[n + 1] = layer_count;
    }
  }
}

void SGMNT(SimulationState& s) {
  auto& sp = s.sub;
  auto& l = s.layers;
  for (int k = 1; k <= 6; ++k) sp.subprofile_seg_count[k] = 0;
  for (int k = 1; k <= 5; ++k) sp.subprofile_liner_case[k] = 0;
  for (int i = 1; i <= kMaxSegments; ++i) s.segs.seg_thickness[i] = 0.0f;

  for (int j = 1; j <= s.site.layer_count; ++j) {
    l.layer_first_seg[j] = 0;
    l.layer_last_seg[j] = 0;
    l.subsurface_inflow[j] = l.subsurface_inflow[j] / 365.0f;  // per year to per day
    s.site.total_subsurface_inflow = s.site.total_subsurface_inflow + l.subsurface_inflow[j];
    setup_detail::initial_moisture(s, j);
  }

  design_conversions(s);
  cap_evaporative_zone(s);
  zone_segments(s);
  layer_segments(s);
  setup_detail::segment_properties(s);
  membrane_contact_cases(s);
  setup_detail::extraction_depth(s);
}

namespace setup_detail {

void subprofile_bounds(SimulationState& s) {
  auto& sp = s.sub;
  const auto& g = s.segs;
  // The drainage segment is the last one above the liner segment.
  auto drain_seg = [&](int bottom) {
    return is_soil_segment(g.seg_type[bottom]) ? bottom : bottom - 1;
  };

  sp.subprofile_first_seg[1] = 1;
  sp.subprofile_bottom_seg[1] = sp.subprofile_seg_count[1];
  sp.subprofile_drain_seg[1] = drain_seg(sp.subprofile_bottom_seg[1]);
  sp.subprofile_first_layer[1] = 1;
  sp.subprofile_last_layer[1] = sp.subprofile_liner_layer[1];

  for (int k = 2; k <= 5; ++k) {
    if (sp.subprofile_seg_count[k] <= 0) continue;
    sp.subprofile_first_seg[k] = sp.subprofile_bottom_seg[k - 1] + 1;
    sp.subprofile_bottom_seg[k] = sp.subprofile_bottom_seg[k - 1] + sp.subprofile_seg_count[k];
    sp.subprofile_drain_seg[k] = drain_seg(sp.subprofile_bottom_seg[k]);
    sp.subprofile_first_layer[k] = sp.subprofile_liner_layer[k - 1] + 1;
    sp.subprofile_last_layer[k] = sp.subprofile_liner_layer[k];
  }

  if (sp.subprofile_seg_count[6] > 0) {
    sp.subprofile_first_seg[6] = sp.subprofile_bottom_seg[5] + 1;
    sp.subprofile_bottom_seg[6] = g.seg_count;
    sp.subprofile_drain_seg[6] = g.seg_count;
    sp.subprofile_first_layer[6] = sp.subprofile_liner_layer[5] + 1;
    sp.subprofile_last_layer[6] = sp.subprofile_liner_layer[6];
  }
}

}  // namespace setup_detail
}  // namespace lysim
