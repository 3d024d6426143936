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

// Routes one step of subprofile k over segments F..L (L = B - 1 with a liner,
// L = B without). extraction, sub_inflow and recirc are the step's
// evapotranspiration, subsurface inflow and recirculated inflow per segment;
// dt is the step in days; p and q the liner leakage and lateral drainage
// rates (inches/day). Writes boundary_flow_d[F+1..L+1] (and [B+1] with a
// liner), seg_change_d[F..L] and seg_water_d[F..L].
void AVROUT(SimulationState& s, const StepTable& extraction, const StepTable& sub_inflow,
            const StepTable& recirc, double dt, LinerKind liner, bool lateral, int F, int L,
            int B, int k, double p, double q);

}  // namespace lysim
