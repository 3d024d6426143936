#pragma once
// Subsurface water movement of one day: drainage of each subprofile in time
// steps, head and lateral drainage above liners, membrane leakage and
// recirculation. The step arrays (seg_prev_change_d, seg_change_d,
// boundary_flow_d, seg_start_water_d) are the cell state's own.
// Depths and heads in inches, rates in inches/day unless stated otherwise.
#include "state/simulation_state.hpp"

namespace lysim {

// One day of subprofile `subprofile_number` (segments first_seg..bottom_seg,
// layers first_layer..last_layer) taking `inflow` (inches) at its top: the
// day's lateral drainage and percolation out of its bottom (inches), the
// day's mean head on its liner (inches) and the water its top could not take
// in (`excess`, inches).
void DRAIN(SimulationState& s, float inflow, double& lateral_drainage, double& percolation,
           double& liner_head, float& excess, int subprofile_number, int first_seg, int bottom_seg,
           int first_layer, int last_layer);
// Ends the step at saturation in every overfilled segment of first..last,
// pushing the overflow upward; what leaves the top is `excess_out` (inches).
// Then the step's change and mid-step water of those segments become the
// previous step's (seg_prev_change_d, seg_start_water_d) for the next step.
void PROFIL(SimulationState& s, double& excess_out, int first, int last);
// Saturated depth above the bottom of segments first..last (inches).
void HEAD(const SimulationState& s, double& h, int first, int last);
// Thickness-weighted saturated conductivity of the saturated depth h of
// segments first..last (inches/day).
void LATKS(const SimulationState& s, double h, int first, int last, double& k_lat);
// Lateral drainage rate of drainage layer `layer` under head h with
// conductivity k_lat (inches/day over the layer's area).
void LATFLO(SimulationState& s, int layer, double h, double k_lat, double& rate);
// Highest saturated depth y_max between drains for a drainage rate r and a
// conductivity k (inches/day) on drainage layer `layer`, and its distance
// x_max from the drain; in the report's units (r, y_max in inches or mm,
// x_max in feet or metres).
void MOUND(const SimulationState& s, float r, double k, int layer, float& y_max, float& x_max);
// Leakage through the geomembrane liner of subprofile `subprofile` under
// `head`, on the soil of `contact_segment` (inches/day).
void FML(const SimulationState& s, double head, double& leakage, int contact_segment,
         int subprofile);
// Recirculated drainage of the day into its receiving layers: tallies of
// month `month` and the next day's inflow of their segments (inches/day).
void RECIRC(SimulationState& s, int month);

// Maximum saturated depth over liner k (1..5) at the cell's peak daily
// drainage with the conductivity under the peak head (report's units).
PeakMound peak_mound(const SimulationState& s, int k);
// The same for every liner with a drainage layer above it (others left 0).
Table<PeakMound, kMaxLiners> peak_mounds(const SimulationState& s);

}  // namespace lysim
