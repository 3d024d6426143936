// Downward routing of one drainage time step through the segments of a
// subprofile. Water amounts are inches over the cell, 64-bit; the lower limit
// of a segment and the intermediates of its computation are 32-bit.
#include "subsurface/drainage_step.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "layout/layout.hpp"
#include "subsurface/pow_value.hpp"

namespace lysim {

namespace {

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// pow(base(), exponent) for the memo's operand: the kept result when the
// operand is bit-identical to the last one (see SegmentPowMemo).
template <class Base>
double memo_pow(PowMemo& m, double operand, const Base& base, double exponent) {
  if (!same_bits(operand, m.operand)) {
    m.operand = operand;
    m.result = pow_value(base(), exponent);
  }
  return m.result;
}

// Water content of segment i at the suction of segment j = i + 1 below it
// (Brooks-Corey retention of both segments), limited to wilting point ..
// field capacity of segment i; S_j is the water of segment j at the start of
// the step. 32-bit working values.
[[gnu::noinline]] float equilibrium_lower_limit(const Segments& g, const StepConstants& sc,
                                                SegmentPowMemo& memo, int i, double S_j) {
  const int j = i + 1;
  const SegmentStepConstants& cj = sc.seg[j];
  float u = static_cast<float>((S_j - g.seg_residual_storage_d[j]) / cj.span);
  if (u < cj.u_wp) u = cj.u_wp;
  // suction of segment j, cm; never below the bubbling pressure of segment i
  const double hb_i = g.seg_bubbling_pressure_d[i];
  float psi = static_cast<float>(
      g.seg_bubbling_pressure_d[j] *
      memo_pow(
          memo.suction_below, u, [u] { return static_cast<double>(u); }, cj.neg_inv_lambda));
  if (psi < hb_i) psi = static_cast<float>(hb_i);
  const float v = static_cast<float>(memo_pow(
      memo.lower_limit_ratio, psi, [hb_i, psi] { return hb_i / psi; }, g.seg_pore_size_index_d[i]));
  float ll =
      static_cast<float>(g.seg_residual_storage_d[i] + sc.seg[i].span * v);  // span: sat - res
  if (ll < g.seg_wp_storage_d[i]) ll = static_cast<float>(g.seg_wp_storage_d[i]);
  if (ll > g.seg_fc_storage_d[i]) ll = static_cast<float>(g.seg_fc_storage_d[i]);
  return ll;
}

// The equilibrium lower limit of segment i. It changes only when the water
// of the segment below does, which in a steady drainage is seldom: the last
// one is kept with that water.
float equilibrium_lower_limit(const Segments& g, const StepConstants& sc, SegmentPowMemo& memo,
                              int i) {
  const int j = i + 1;
  const double S_j = g.seg_start_water_d[j] + g.seg_prev_change_d[j] / 2;
  if (!same_bits(S_j, memo.water_below)) {
    memo.water_below = S_j;
    memo.equilibrium_lower_limit = equilibrium_lower_limit(g, sc, memo, i, S_j);
  }
  return memo.equilibrium_lower_limit;
}

// Water below which segment i passes nothing downward during this step.
float lower_limit(const SimulationState& s, const StepConstants& sc, SegmentPowMemo& memo, int i,
                  int L) {
  const Segments& g = s.segs;
  const auto& bf = g.boundary_flow_d;
  const int n = g.seg_count;
  if (i <= kZoneSegments) {
    // a frozen evaporative zone holds all its water up to saturation
    if (s.surface.soil_frozen == 1) return static_cast<float>(g.seg_sat_storage_d[i]);
    if (i == n && bf[i] > 0) return static_cast<float>(g.seg_wp_storage_d[i]);
    if (i == L || i == n) return static_cast<float>(g.seg_fc_storage_d[i]);
    if (i < L && bf[i] == 0) return equilibrium_lower_limit(g, sc, memo, i);
    return static_cast<float>(g.seg_wp_storage_d[i]);
  }
  if (i == L && i != n) return static_cast<float>(g.seg_fc_storage_d[i]);
  if (i == n) return static_cast<float>(bf[i] > 0 ? g.seg_wp_storage_d[i] : g.seg_fc_storage_d[i]);
  return equilibrium_lower_limit(g, sc, memo, i);
}

void note_no_convergence(SimulationState& s, int L) {
  static const layout::Layout kNote{
      "(1X,'UNSATURATED DRAINAGE ABOVE SEGMENT ',I2,' DID NOT',' CONVERGE.')"};
  layout::write(*s.notes.report, kNote, L);
}

}  // namespace

void step_constants(const Segments& g, double dt, int first, int last, StepConstants& sc) {
  sc.dt = dt;
  for (int i = first; i <= last; ++i) {
    const double res = g.seg_residual_storage_d[i];
    const double span = g.seg_sat_storage_d[i] - res;
    SegmentStepConstants& c = sc.seg[i];
    c.span = span;
    c.x = 2 / g.seg_pore_size_index_d[i] + 3;
    c.Ks_dt = g.seg_sat_conductivity_d[i] * dt;
    c.neg_inv_lambda = -1 / g.seg_pore_size_index_d[i];
    c.u_wp = static_cast<float>((g.seg_wp_storage_d[i] - res) / span);
  }
}

void AVROUT(SimulationState& s, const StepTable& extraction, const StepTable& sub_inflow,
            const StepTable& recirc, double dt, LinerKind liner, bool lateral, int F, int L, int B,
            int k, double p, double q) {
  DrainageMemo& memo = s.drain_memo;
  step_constants(s.segs, dt, F, L, memo.step);
  memo.constants_dt.fill(std::bit_cast<double>(kNoOperandBits));  // not a whole day's
  memo.step_extraction = extraction;
  memo.step_sub_inflow = sub_inflow;
  memo.step_recirc = recirc;
  route_flows(s, liner, lateral, F, L, B, k, p, q);
  // The flows after the limits fix every segment's change and mid-step water.
  Segments& g = s.segs;
  for (int i = F; i <= L; ++i) {
    g.seg_change_d[i] = segment_change(g.boundary_flow_d[i], g.boundary_flow_d[i + 1], extraction,
                                       sub_inflow, recirc, i);
    g.seg_water_d[i] = mid_step_water(g, i, g.seg_change_d[i]);
  }
}

void route_flows(SimulationState& s, LinerKind liner, bool lateral, int F, int L, int B, int k,
                 double p, double q) {
  // The day's constants and inputs, at fixed places in the state.
  const StepConstants& sc = s.drain_memo.step;
  const StepTable& extraction = s.drain_memo.step_extraction;
  const StepTable& sub_inflow = s.drain_memo.step_sub_inflow;
  const StepTable& recirc = s.drain_memo.step_recirc;
  Segments& g = s.segs;
  auto& bf = g.boundary_flow_d;
  const int drain_layer = k <= kMaxLiners ? s.sub.subprofile_drain_layer[k] : 0;
  bool note_written = false;

  for (int i = F; i <= L; ++i) {
    const SegmentStepConstants& c = sc.seg[i];
    const double sat = g.seg_sat_storage_d[i];
    const double res = g.seg_residual_storage_d[i];
    const double span = c.span;    // sat - res
    const double Ks_dt = c.Ks_dt;  // Ks * dt
    const double start = g.seg_start_water_d[i];
    const double prev = g.seg_prev_change_d[i];
    const double S = start + prev / 2;  // water at the start of the step

    SegmentPowMemo& memo = s.drain_memo.seg[i];
    const float LL = lower_limit(s, sc, memo, i, L);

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
      } else if ((p + q) * sc.dt <= H) {
        bf[L + 1] = (p + q) * sc.dt;
        bf[B + 1] = p * sc.dt;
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
    const double x = c.x;  // 2 / lambda + 3
    // Drainage over the step at the unsaturated conductivity of water content
    // w. Each K below keeps its own memo: the lower limit is most often the
    // same as in the previous step (field capacity, wilting point or an
    // unchanged equilibrium), and W and W2 repeat while a segment is saturated
    // or drains at a steady rate (the same water from step to step).
    const auto K = [&](PowMemo& m, double w) {
      return Ks_dt * memo_pow(
                         m, w, [w, res, span] { return (w - res) / span; }, x);
    };
    double O;
    if (K(memo.conductivity_at_lower_limit, static_cast<double>(LL)) > A) {
      O = A;
    } else {
      const double W = std::min(supplied, sat);
      if (W <= LL) {
        O = 0;
      } else {
        const double K1 = std::min(K(memo.conductivity_at_w, W), A);
        const double W2 = std::max(W - K1, static_cast<double>(LL));
        const double K2 = std::min(K(memo.conductivity_at_w2, W2), A);
        const double W3 = std::min(supplied - K2, sat);
        if (W3 <= W2) {
          O = A;
        } else {
          // Newton iteration on the mid-step water X.
          const double Q =
              2 * (start - res) + prev + bf[i] + sub_inflow[i] + recirc[i] - extraction[i];
          // constant of the segment for a given step length
          const double cK = Ks_dt * memo_pow(
                                        memo.newton_constant, span, [span] { return 1 / span; }, x);
          const double tau = 0.003f * span;
          double X = (W2 + W3) / 2;
          bool stopped = false;
          for (int it = 1; it <= 100; ++it) {
            const double f = Q - cK * pow_value(X, x) - 2 * X;
            if (f <= 0.3f * tau) {
              stopped = true;
              break;
            }
            const double d = -2 - cK * x * pow_value(X, x - 1);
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
          O = 2 * (start - X) + prev + bf[i] + recirc[i] + sub_inflow[i] - extraction[i];
        }
      }
    }

    // Limits: saturated conductivity above the drainage layer, the water
    // available, and the room the segment below can make in one step.
    if (g.seg_owner_layer[i] < drain_layer) O = std::min(O, Ks_dt);
    O = std::min(O, A);
    O = std::max(O, 0.0);
    if (i < L && g.seg_owner_layer[i + 1] < drain_layer) {
      const double Ks_below_dt = sc.seg[i + 1].Ks_dt;
      if (O > Ks_below_dt) {
        const float Se = static_cast<float>((S - res) / span);
        const float R = static_cast<float>(g.seg_thickness_d[i] / g.seg_thickness_d[i + 1]);
        const double S_below = g.seg_start_water_d[i + 1] + g.seg_prev_change_d[i + 1] / 2;
        const double room = std::min(g.seg_sat_storage_d[i + 1] - S_below + Ks_below_dt +
                                         extraction[i + 1] - sub_inflow[i + 1] - recirc[i + 1],
                                     A);
        const double limit = std::min(std::min(Ks_below_dt * (Se * R + 1), room), A);
        O = std::min(O, limit);
        O = std::max(O, 0.0);
      }
    }
    bf[i + 1] = O;
  }
}

}  // namespace lysim
