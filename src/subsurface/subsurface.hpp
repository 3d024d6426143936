#pragma once
// Subsurface water movement of one day: drainage of each subprofile in time
// steps, head and lateral drainage above liners, membrane leakage and
// recirculation. The step arrays (seg_prev_change_d, seg_change_d,
// boundary_flow_d, seg_start_water_d) are the cell state's own.
#include "state/simulation_state.hpp"

namespace lysim {

void DRAIN(SimulationState& s, float inflow, double& lateral_drainage, double& percolation,
           double& liner_head, float& excess, int subprofile_number, int first_seg, int bottom_seg,
           int first_layer, int last_layer);
void PROFIL(SimulationState& s, double& excess_out, int first, int last);
void HEAD(SimulationState& s, double& h, int first, int last);
void LATKS(SimulationState& s, double h, int first, int last, double& k_lat);
void LATFLO(SimulationState& s, int layer, double h, double k_lat, double& rate);
void MOUND(SimulationState& s, float& r, double k, int layer, float& y_max, float& x_max);
void FML(SimulationState& s, double head, double& leakage, int contact_segment, int subprofile);
void RECIRC(SimulationState& s, int month);

}  // namespace lysim
