#pragma once
// One drainage time step of one subprofile: the downward routing of water
// through its segments (gravity drainage at the Brooks-Corey unsaturated
// conductivity, lower limits from the suction of the segment below, and the
// liner's leakage and lateral drainage for the segment above the liner).
// Used by DRAIN only.
#include "state/simulation_state.hpp"

namespace lysim {

enum class LinerKind { None, Soil, Membrane };

// Per-step amounts of each segment, inches per step.
using StepTable = Table<double, kMaxSegments>;

// The constants of segments first..last for steps of dt days (StepConstants:
// the values of a segment that stay the same over the day's steps).
void step_constants(const Segments& g, double dt, int first, int last, StepConstants& sc);

// Routes one step of subprofile k over segments F..L (L = B - 1 with a liner,
// L = B without). extraction, sub_inflow and recirc are the step's
// evapotranspiration, subsurface inflow and recirculated inflow per segment;
// dt is the step in days; p and q the liner leakage and lateral drainage
// rates (inches/day). Writes boundary_flow_d[F+1..L+1] (and [B+1] with a
// liner), seg_change_d[F..L] and seg_water_d[F..L].
void AVROUT(SimulationState& s, const StepTable& extraction, const StepTable& sub_inflow,
            const StepTable& recirc, double dt, LinerKind liner, bool lateral, int F, int L, int B,
            int k, double p, double q);
// The flows of AVROUT alone (boundary_flow_d), with the constants of
// segments F..L and the step's inputs formed beforehand in s.drain_memo
// (step, step_extraction, step_sub_inflow, step_recirc): DRAIN forms them
// once a day, and the changes and mid-step water with the end of the step.
// Read from the state rather than passed, so that one base address serves
// every table of the step's arithmetic.
void route_flows(SimulationState& s, LinerKind liner, bool lateral, int F, int L, int B, int k,
                 double p, double q);

// The change of segment i over a step from the water crossing its top
// (flow_in) and its bottom (flow_out), inches.
inline double segment_change(double flow_in, double flow_out, const StepTable& extraction,
                             const StepTable& sub_inflow, const StepTable& recirc, int i) {
  return flow_in + sub_inflow[i] + recirc[i] - flow_out - extraction[i];
}
// The mid-step water of segment i with the step's change.
inline double mid_step_water(const Segments& g, int i, double change) {
  return g.seg_start_water_d[i] + (g.seg_prev_change_d[i] + change) / 2;
}

}  // namespace lysim
