// Downward routing of one drainage time step through the segments of a
// subprofile. Water amounts are inches over the cell, 64-bit; the lower limit
// of a segment and the intermediates of its computation are 32-bit.
#include "subsurface/drainage_step.hpp"

#include <algorithm>
#include <cmath>

#include "layout/layout.hpp"

namespace lysim {

namespace {

// Water content of segment i at the suction of segment j = i + 1 below it
// (Brooks-Corey retention of both segments), limited to wilting point ..
// field capacity of segment i. 32-bit working values.
float equilibrium_lower_limit(const Segments& g, int i) {
  const int j = i + 1;
  const double res_j = g.seg_residual_storage_d[j];
  const double span_j = g.seg_sat_storage_d[j] - res_j;
  const float u_wp = (g.seg_wp_storage_d[j] - res_j) / span_j;
  const double S_j = g.seg_start_water_d[j] + g.seg_prev_change_d[j] / 2;
  float u = (S_j - res_j) / span_j;
  if (u < u_wp) u = u_wp;
  // suction of segment j, cm; never below the bubbling pressure of segment i
  float psi = g.seg_bubbling_pressure_d[j] * std::pow(u, -1 / g.seg_pore_size_index_d[j]);
  if (psi < g.seg_bubbling_pressure_d[i]) psi = g.seg_bubbling_pressure_d[i];
  const float v = std::pow(g.seg_bubbling_pressure_d[i] / psi, g.seg_pore_size_index_d[i]);
  float ll = g.seg_residual_storage_d[i] +
             (g.seg_sat_storage_d[i] - g.seg_residual_storage_d[i]) * v;
  if (ll < g.seg_wp_storage_d[i]) ll = g.seg_wp_storage_d[i];
  if (ll > g.seg_fc_storage_d[i]) ll = g.seg_fc_storage_d[i];
  return ll;
}

// Water below which segment i passes nothing downward during this step.
float lower_limit(const SimulationState& s, int i, int L) {
  const Segments& g = s.segs;
  const auto& bf = g.boundary_flow_d;
  const int n = g.seg_count;
  float ll;
  if (i <= kZoneSegments) {
    ll = g.seg_wp_storage_d[i];
    if (i < L && bf[i] == 0) ll = equilibrium_lower_limit(g, i);
    if (i == L || i == n) ll = g.seg_fc_storage_d[i];
    if (i == n && bf[i] > 0) ll = g.seg_wp_storage_d[i];
    // a frozen evaporative zone holds all its water up to saturation
    if (s.surface.soil_frozen == 1) ll = g.seg_sat_storage_d[i];
  } else if (i == L && i != n) {
    ll = g.seg_fc_storage_d[i];
  } else if (i == n) {
    ll = bf[i] > 0 ? g.seg_wp_storage_d[i] : g.seg_fc_storage_d[i];
  } else {
    ll = equilibrium_lower_limit(g, i);
  }
  return ll;
}

void note_no_convergence(SimulationState& s, int L) {
  static const layout::Layout kNote{
      "(1X,'UNSATURATED DRAINAGE ABOVE SEGMENT ',I2,' DID NOT',' CONVERGE.')"};
  layout::write(s.out.report, kNote, L);
}

}  // namespace

void AVROUT(SimulationState& s, const StepTable& extraction, const StepTable& sub_inflow,
            const StepTable& recirc, double dt, LinerKind liner, bool lateral, int F, int L,
            int B, int k, double p, double q) {
  Segments& g = s.segs;
  auto& bf = g.boundary_flow_d;
  const int drain_layer = k <= kMaxLiners ? s.sub.subprofile_drain_layer[k] : 0;
  bool note_written = false;

  for (int i = F; i <= L; ++i) {
    const double sat = g.seg_sat_storage_d[i];
    const double res = g.seg_residual_storage_d[i];
    const double Ks = g.seg_sat_conductivity_d[i];
    const double start = g.seg_start_water_d[i];
    const double prev = g.seg_prev_change_d[i];
    const double S = start + prev / 2;  // water at the start of the step

    const float LL = lower_limit(s, i, L);

    // water the segment holds after the step's inputs and extraction
    const double supplied = S + bf[i] + sub_inflow[i] + recirc[i] - extraction[i];
    double A = supplied - LL;

    if (i == L && liner != LinerKind::None) {
      // Segment on the liner: the liner's leakage and the lateral drainage
      // take what lies above field capacity, up to their rates.
      const double H = A + LL - g.seg_fc_storage_d[L];
      if (H <= 0) {
        bf[L + 1] = 0;
        bf[B + 1] = 0;
      } else if ((p + q) * dt <= H) {
        bf[L + 1] = (p + q) * dt;
        bf[B + 1] = p * dt;
      } else if (!lateral) {
        bf[L + 1] = H;
        bf[B + 1] = H;
      } else {
        bf[L + 1] = H;
        bf[B + 1] = H * p / (p + q);
      }
      bf[B + 1] += sub_inflow[B];  // inflow into the liner passes through it
      break;
    }

    // Gravity drainage at the unsaturated conductivity over the step.
    A = std::max(A, 0.0);
    const double x = 2 / g.seg_pore_size_index_d[i] + 3;
    const auto K = [&](double w) { return Ks * dt * std::pow((w - res) / (sat - res), x); };
    double O;
    if (K(LL) > A) {
      O = A;
    } else {
      const double W = std::min(supplied, sat);
      if (W <= LL) {
        O = 0;
      } else {
        const double K1 = std::min(K(W), A);
        const double W2 = std::max(W - K1, static_cast<double>(LL));
        const double K2 = std::min(K(W2), A);
        const double W3 = std::min(supplied - K2, sat);
        if (W3 <= W2) {
          O = A;
        } else {
          // Newton iteration on the mid-step water X.
          const double Q = 2 * (start - res) + prev + bf[i] + sub_inflow[i] + recirc[i] -
                           extraction[i];
          const double c = Ks * dt * std::pow(1 / (sat - res), x);
          const double tau = 0.003f * (sat - res);
          double X = (W2 + W3) / 2;
          bool stopped = false;
          for (int it = 1; it <= 100; ++it) {
            const double f = Q - c * std::pow(X, x) - 2 * X;
            if (f <= 0.3f * tau) {
              stopped = true;
              break;
            }
            const double d = -2 - c * x * std::pow(X, x - 1);
            if (std::abs(d) < 0.001f) {
              stopped = true;
              break;
            }
            const double delta = f / d;
            X = X - delta;
            if (std::abs(delta) < tau) {
              stopped = true;
              break;
            }
          }
          if (!stopped && !note_written) {
            note_no_convergence(s, L);
            note_written = true;
          }
          if (X > W3) X = W3;
          if (X < W2) X = W2;
          g.seg_water_d[i] = X;
          O = 2 * (start - X) + prev + bf[i] + recirc[i] + sub_inflow[i] - extraction[i];
        }
      }
    }

    // Limits: saturated conductivity above the drainage layer, the water
    // available, and the room the segment below can make in one step.
    if (g.seg_owner_layer[i] < drain_layer) O = std::min(O, Ks * dt);
    O = std::min(O, A);
    O = std::max(O, 0.0);
    if (i < L && g.seg_owner_layer[i + 1] < drain_layer) {
      const double Ks_below = g.seg_sat_conductivity_d[i + 1];
      if (O > Ks_below * dt) {
        const float Se = (S - res) / (sat - res);
        const float R = g.seg_thickness_d[i] / g.seg_thickness_d[i + 1];
        const double S_below = g.seg_start_water_d[i + 1] + g.seg_prev_change_d[i + 1] / 2;
        const double room =
            std::min(g.seg_sat_storage_d[i + 1] - S_below + Ks_below * dt + extraction[i + 1] -
                         sub_inflow[i + 1] - recirc[i + 1],
                     A);
        const double limit = std::min(std::min(Ks_below * dt * (Se * R + 1), room), A);
        O = std::min(O, limit);
        O = std::max(O, 0.0);
      }
    }
    bf[i + 1] = O;
  }

  // The flows after the limits fix every segment's change and mid-step water.
  for (int i = F; i <= L; ++i) {
    g.seg_change_d[i] =
        bf[i] + sub_inflow[i] + recirc[i] - bf[i + 1] - extraction[i];
    g.seg_water_d[i] = g.seg_start_water_d[i] + (g.seg_prev_change_d[i] + g.seg_change_d[i]) / 2;
  }
}

}  // namespace lysim
