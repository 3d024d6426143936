// Recirculation of collected lateral drainage: the day's recirculated water
// is gathered by receiving layer, tallied, and spread over the receiving
// layer's segments as inflow for the next day's drainage (inches/day).
#include "subsurface/subsurface.hpp"

namespace lysim {

void RECIRC(SimulationState& s, int month) {
  const Layers& ly = s.layers;
  const Segments& g = s.segs;
  auto& in_today = s.day.recirc_in_today;
  auto& seg_in = s.segs.seg_recirc_in;
  const int n_layers = s.site.layer_count;

  for (int l = 1; l <= n_layers; ++l) in_today[l] = 0;

  for (int k = 1; k <= kMaxLiners; ++k) {
    const int d = s.sub.subprofile_drain_layer[k];
    if (d == 0 || !(ly.recirc_percent[d] > 0)) continue;
    const int t = ly.recirc_target_layer[d];
    if (t < 1 || t > kMaxLayers) continue;  // no receiving layer named
    in_today[t] += s.sub.recirc_drained[k];
    s.year.monthly_recirc_in[t][month] =
        static_cast<float>(s.year.monthly_recirc_in[t][month] + s.sub.recirc_drained[k]);
    s.year.annual_recirc_in[t] =
        static_cast<float>(s.year.annual_recirc_in[t] + s.sub.recirc_drained[k]);
  }

  for (auto& v : seg_in) v = 0;

  for (int l = 1; l <= n_layers; ++l) {
    const double R = in_today[l];
    const int f = ly.layer_first_seg[l];
    const int e = ly.layer_last_seg[l];
    const float T = ly.thickness[l];
    if (R > s.cell.peak_recirc_in[l]) s.cell.peak_recirc_in[l] = static_cast<float>(R);
    if (ly.receives_recirc[l] != 1) continue;

    // A segment shared by two layers in the evaporative zone takes both
    // layers' shares, so shares are added.
    if (f > kZoneSegments) {
      for (int i = f; i <= e; ++i) seg_in[i] += R * g.seg_thickness_d[i] / T;
    } else if (l == 1) {
      float phi = 0;  // fraction of the layer given so far
      for (int i = f; i <= e - 1; ++i) {
        seg_in[i] += R * g.seg_thickness_d[i] / T;
        phi = static_cast<float>(phi + g.seg_thickness_d[i] / T);
      }
      seg_in[e] += (1 - phi) * R;
    } else if (f == e) {
      seg_in[f] += R;
    } else {
      // the first segment may begin above the top of the layer
      float Z = 0;  // depth of the top of the layer
      for (int j = 1; j <= l - 1; ++j) Z += ly.thickness[j];
      float Zs = 0;  // depth of the top of segment f
      for (int i = 1; i <= f - 1; ++i) Zs = static_cast<float>(Zs + g.seg_thickness_d[i]);
      float phi = static_cast<float>((g.seg_thickness_d[f] - (Z - Zs)) / T);
      seg_in[f] += phi * R;
      for (int i = f + 1; i <= e - 1; ++i) {
        seg_in[i] += R * g.seg_thickness_d[i] / T;
        phi = static_cast<float>(phi + g.seg_thickness_d[i] / T);
      }
      seg_in[e] += (1 - phi) * R;
    }
  }
}

}  // namespace lysim
