// Head on a liner and lateral drainage along the sloped drainage layer above
// it. Heads and depths in inches, conductivities in inches/day.
#include <bit>
#include <cmath>
#include <cstdint>

#include "state/units.hpp"
#include "subsurface/pow_value.hpp"
#include "subsurface/subsurface.hpp"

namespace lysim {

namespace {
constexpr double kPi = 3.141592654;

// Angle of a drainage layer's slope with its sine and cosine. The slope is
// fixed for the cell, so they are computed again only when the slope operand
// differs (bit for bit) from that of the last call for the layer.
const SlopeMemo& slope_angle(SlopeMemo& m, double slope) {
  if (std::bit_cast<std::uint64_t>(slope) != std::bit_cast<std::uint64_t>(m.slope)) {
    const double alpha = std::atan(slope);
    m.slope = slope;
    m.alpha = alpha;
    m.sin_alpha = std::sin(alpha);
    m.cos_alpha = std::cos(alpha);
  }
  return m;
}
}  // namespace

void HEAD(const SimulationState& s, double& h, int first, int last) {
  const Segments& g = s.segs;
  h = 0;
  for (int m = last; m >= first; --m) {
    const double S = g.seg_start_water_d[m] + g.seg_prev_change_d[m] / 2;
    const double fc = g.seg_fc_storage_d[m];
    if (S <= fc) break;
    const double thk = g.seg_thickness_d[m];
    const double sat = g.seg_sat_storage_d[m];
    // water above field capacity saturates the bottom of the segment
    double d = (S - fc) * thk / (sat - fc);
    if (d > thk) d = thk + (S - sat);  // surplus above saturation stands on top
    h += d;
    if (d - thk + 0.00005f < 0) break;  // not saturated to its top
  }
}

void LATKS(const SimulationState& s, double h, int first, int last, double& k_lat) {
  const Segments& g = s.segs;
  k_lat = 0;
  if (h <= 0) return;
  double R = h;  // height of the saturated zone not yet accounted for
  for (int m = last; m >= first; --m) {
    if (R <= 0) break;
    const double thk = g.seg_thickness_d[m];
    const double Ks = g.seg_sat_conductivity_d[m];
    if (R > thk) {
      k_lat += Ks * thk / h;
      R -= thk;
    } else {
      k_lat += R * Ks / h;
      break;
    }
  }
}

void LATFLO(SimulationState& s, int layer, double h, double k_lat, double& rate) {
  const double slope = s.layers.drain_slope[layer] / 100;  // 32-bit, then widened
  double L = s.layers.drain_length[layer] * 12;            // feet to inches, 32-bit
  if (L == 0) L = 1;
  if (h <= 0) {
    rate = 0;
    return;
  }
  const SlopeMemo& angle = slope_angle(s.drain_memo.slope[layer], slope);
  const double alpha = angle.alpha;
  const double sin_a = angle.sin_alpha;
  const double cos_a = angle.cos_alpha;
  const double y = h / L;
  const double R0 = 2 * y * sin_a * cos_a;
  if (alpha <= 0) {
    const double t = 4 * y / kPi;
    rate = t * t * k_lat;  // flat layer
    return;
  }
  if (0.2f * slope > y) {
    rate = R0 * k_lat;  // thin saturated zone
    return;
  }
  const double c1 = (kPi / 4) / cos_a;
  const double c2 = 1.2649110640673518 / kPi;
  const double c3 = 0.4f * (sin_a * sin_a);
  const double c4 = 0.5 / std::log(c2);
  double R = R0;
  float Rn = 0;
  for (int n = 1;; ++n) {
    const double gq = c1 * pow_value(c2, pow_value(R / c3, c4));
    Rn = static_cast<float>(y * y / (gq * gq));
    const double e = 2 * std::abs(Rn - R) / (R + Rn);
    if (n == 10 || e <= 0.03f) break;
    R = (R + Rn) / 2;
  }
  rate = (R + Rn) / 2 * k_lat;
}

void MOUND(const SimulationState& s, float r, double k, int layer, float& y_max, float& x_max) {
  if (r <= 0) {
    y_max = 0;
    x_max = 0;
    return;
  }
  const bool metric = s.run->output_units != 1;
  float L = s.layers.drain_length[layer] * 12;  // inches
  if (metric) L = L * kMmPerInch;               // mm, the unit of y_max
  const float sl = s.layers.drain_slope[layer] / 100;
  const float sigma = std::sin(std::atan(sl));
  if (metric) r = r / kMmPerInch;

  float R;
  float y;
  if (sigma < 0.004f) {
    // nearly flat layer
    R = static_cast<float>(r / k);
    if (!std::isfinite(R)) {
      // a conductivity of 0 or not a number (a peak head that rounded to 0
      // in 32-bit under a positive drainage): no mound, as on a sloped layer
      y_max = 0;
      x_max = 0;
      return;
    }
    if (R > 1E-8f) {
      y = std::sqrt(R) * L * (sl * sl / R + 1 - (sl / R) * std::sqrt(sl * sl + R));
    } else {
      y = std::sqrt(R) * L;
    }
  } else {
    R = static_cast<float>(r / k / (sigma * sigma));
    if (std::isinf(R)) {
      // a conductivity of 0 under a positive drainage: no mound
      y_max = 0;
      x_max = 0;
      return;
    }
    float Y;
    if (R < 0.25f) {
      const float A = std::sqrt(1 - 4 * R);
      const float B = std::sqrt(R - R * sl + (R * sl) * (R * sl));
      const float N = (1 - A - 2 * R) * (1 + A - 2 * R * sl);
      const float D = (1 + A - 2 * R) * (1 - A - 2 * R * sl);
      if (N / D > 0) {
        Y = powf(N / D, 1 / (2 * A)) * B;
      } else {
        Y = static_cast<float>((L * r / k / sl) / L / sl);
      }
    } else if (R == 0.25f) {
      const float B = R * (1 - 2 * R * sl) / (1 - 2 * R);
      const float E = 2 * R * (sl - 1) / ((1 - 2 * R * sl) * (1 - 2 * R));
      Y = std::exp(E) * B;
    } else if (R > 0.25f) {
      const float A = std::sqrt(4 * R - 1);
      const float B = std::sqrt(R - R * sl + (R * sl) * (R * sl));
      const float E1 = std::atan((2 * R * sl - 1) / A) / A;
      const float E2 = std::atan((2 * R - 1) / A) / A;
      Y = std::exp(E1 - E2) * B;
    } else {
      // R is not a number (a conductivity that is not a number): no mound
      y_max = 0;
      x_max = 0;
      return;
    }
    y = Y * L * sl;
  }
  y_max = y;

  // distance of the highest point from the drain
  const float q = static_cast<float>(y_max * k * sl / L);
  if (q < r) {
    x_max = L * (1 - q / r) / static_cast<float>(metric ? 1000 : 12);  // metres or feet
  } else {
    x_max = 0;
  }
}

PeakMound peak_mound(const SimulationState& s, int k) {
  const CellTallies& c = s.cell;
  // The peaks as the report prints them: a metric report rounds them to
  // millimetres in single precision first.
  float head = c.peak_head[k];
  float rate;
  if (s.run->output_units != 1) {
    const float head_mm = c.peak_head[k] * kMmPerInch;
    head = head_mm / kMmPerInch;
    rate = c.peak_lateral_drainage[k] * kMmPerInch + c.peak_recirculation[k] * kMmPerInch;
  } else {
    rate = c.peak_lateral_drainage[k] + c.peak_recirculation[k];
  }
  double k_lat = 0.0;
  LATKS(s, head, s.sub.subprofile_first_seg[k], s.sub.subprofile_drain_seg[k], k_lat);
  PeakMound m;
  MOUND(s, rate, k_lat, s.sub.subprofile_drain_layer[k], m.max_depth, m.distance);
  return m;
}

Table<PeakMound, kMaxLiners> peak_mounds(const SimulationState& s) {
  Table<PeakMound, kMaxLiners> mounds;
  const int layer_count = s.site.layer_count;
  for (int k = 1; k <= kMaxLiners; ++k) {
    const int liner = s.sub.subprofile_liner_layer[k];
    if (liner < 1 || liner > layer_count || !is_liner_type(s.layers.layer_type[liner])) continue;
    if (s.sub.subprofile_drain_layer[k] > 0) mounds[k] = peak_mound(s, k);
  }
  return mounds;
}

}  // namespace lysim
