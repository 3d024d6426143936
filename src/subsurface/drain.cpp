// One day of water movement through one subprofile, in drainage time steps.
//
// Segment water is held at the middle of the time step: for segment i the
// water at the start of the current step is seg_start_water_d + seg_prev_change_d/2,
// at its end seg_start_water_d + seg_prev_change_d/2 + seg_change_d, and
// seg_water_d is the mid-step value. boundary_flow_d[i] is the water crossing
// the top of segment i during the step (inches per step).
#include <algorithm>
#include <bit>
#include <cstdint>

#include "subsurface/drainage_step.hpp"
#include "subsurface/subsurface.hpp"

namespace lysim {

namespace {

// The end of the step of segment m with its mid-step water and change, E
// the overflow pushed up from the segment below: a segment that overfills
// ends the step exactly at saturation, its overflow going on upward and
// reducing the flow that entered it from above; one with room keeps what the
// segment below refused. Then the step's change and mid-step water start the
// next step. Returns the overflow pushed up from segment m.
[[gnu::always_inline]] inline double end_segment_step(Segments& g, int m, double water,
                                                      double change, double E) {
  const double w = water + E + change / 2;  // end-of-step water
  const double E0 = std::max(E, 0.0);
  E = w - g.seg_sat_storage_d[m];
  if (E > 0) {
    change = g.seg_sat_storage_d[m] - g.seg_start_water_d[m] - g.seg_prev_change_d[m] / 2;
    water = g.seg_sat_storage_d[m] - change / 2;
    g.boundary_flow_d[m] -= E;
  } else {
    E = 0;
    change += E0;
    water = mid_step_water(g, m, change);
  }
  g.seg_change_d[m] = change;
  g.seg_water_d[m] = water;
  g.seg_prev_change_d[m] = change;
  g.seg_start_water_d[m] = water;
  return E;
}

// The step's end after route_flows: each segment's change and mid-step water
// from the flows, then PROFIL's saturation, bottom up. The flow out of the
// bottom of segment m is the one route_flows gave, before the overflow of
// segment m + 1 reduced it.
void end_step(SimulationState& s, double& excess_out, int first, int last) {
  Segments& g = s.segs;
  const StepTable& extraction = s.drain_memo.step_extraction;
  const StepTable& sub_inflow = s.drain_memo.step_sub_inflow;
  const StepTable& recirc = s.drain_memo.step_recirc;
  double flow_out = g.boundary_flow_d[last + 1];
  double E = 0;
  for (int m = last; m >= first; --m) {
    const double flow_in = g.boundary_flow_d[m];
    const double change = segment_change(flow_in, flow_out, extraction, sub_inflow, recirc, m);
    E = end_segment_step(g, m, mid_step_water(g, m, change), change, E);
    flow_out = flow_in;
  }
  excess_out = E;
}

}  // namespace

void PROFIL(SimulationState& s, double& excess_out, int first, int last) {
  Segments& g = s.segs;
  double E = 0;  // overflow pushed up from the segment below
  for (int m = last; m >= first; --m)
    E = end_segment_step(g, m, g.seg_water_d[m], g.seg_change_d[m], E);
  excess_out = E;
}

void DRAIN(SimulationState& s, float inflow, double& lateral_drainage, double& percolation,
           double& liner_head, float& excess, int subprofile_number, int first_seg, int bottom_seg,
           int first_layer, int last_layer) {
  Segments& g = s.segs;
  auto& bf = g.boundary_flow_d;
  const int k = subprofile_number;
  const int first = first_seg;
  const int B = bottom_seg;
  const double T = g.seg_thickness_d[B];
  const double Kb = g.seg_sat_conductivity_d[B];

  LinerKind liner = LinerKind::None;
  if (g.seg_type[B] == kSegmentBarrier) {
    liner = LinerKind::Soil;
  } else if (g.seg_type[B] >= kSegmentBarrierUnderMembrane) {
    liner = LinerKind::Membrane;
  }
  if (first_layer == last_layer) liner = LinerKind::None;  // a single layer drains freely

  int L = B;
  bool lateral = false;
  int D = 0;  // lateral drainage layer: the one found above the liner at set-up
  if (liner != LinerKind::None) {
    L = B - 1;  // the liner segment itself is never drained or refilled
    if (k <= kMaxLiners && s.sub.subprofile_drain_layer[k] > 0) {
      lateral = true;
      D = s.sub.subprofile_drain_layer[k];
    }
  }

  const int steps = s.sub.drain_steps[k];
  const double dt = 1.0 / steps;
  const double step_inflow = dt * inflow;

  DrainageMemo& memo = s.drain_memo;
  StepTable& extraction = memo.step_extraction;
  StepTable& sub_inflow = memo.step_sub_inflow;
  StepTable& recirc = memo.step_recirc;
  for (int i = first; i <= B; ++i) {
    g.seg_start_water_d[i] = g.seg_water_d[i];
    extraction[i] = dt * g.seg_et_extraction[i];
    sub_inflow[i] = dt * g.seg_inflow_d[i];
    recirc[i] = dt * g.seg_recirc_in[i];
  }

  // The constants of these segments over the day's steps: the same every
  // day of the cell while the step is.
  StepConstants& constants = memo.step;
  if (std::bit_cast<std::uint64_t>(dt) != std::bit_cast<std::uint64_t>(memo.constants_dt[k])) {
    step_constants(g, dt, first, L, constants);
    memo.constants_dt[k] = dt;
  }
  constants.dt = dt;

  excess = 0;
  double carried = 0;  // excess of the previous step, offered again
  liner_head = 0;
  percolation = 0;
  lateral_drainage = 0;

  for (int step = 1; step <= steps; ++step) {
    bf[first] = step_inflow + carried;
    carried = 0;

    double H = 0, p = 0, q = 0;
    if (liner != LinerKind::None) {
      HEAD(s, H, first, L);
      if (H > 0) {
        if (liner == LinerKind::Soil) {
          p = (H + T) * Kb / T;  // Darcy flow through the soil liner
        } else {
          FML(s, H, p, B, k);
        }
        if (lateral) {
          double k_lat = 0;
          LATKS(s, H, first, L, k_lat);
          LATFLO(s, D, H, k_lat, q);
        }
      }
    }

    route_flows(s, liner, lateral, first, L, B, k, p, q);

    if (liner != LinerKind::None) {
      percolation += bf[B + 1];
      lateral_drainage += bf[L + 1] - bf[B + 1] + sub_inflow[B];
      end_step(s, carried, first, L);
      excess = static_cast<float>(carried);
    } else {
      end_step(s, carried, first, B);
      excess = static_cast<float>(carried);
      percolation += bf[B + 1];
      lateral_drainage = 0;
    }

    if (liner != LinerKind::None) liner_head += H * dt;
  }

  for (int i = first; i <= L; ++i) g.seg_change_copy_d[i] = g.seg_change_d[i];
}

}  // namespace lysim
