#pragma once
// Outputs of a cell, written to its sinks (SimulationState::out): the grid
// series lines, the annual totals lines and the detailed report.
#include "state/simulation_state.hpp"

namespace lysim {

void OUTDAT(SimulationState& s, Table<float, kMaxLayers>& layer_start_water);
void OUTDAY(SimulationState& s, float evap_zone_water, int& daily_header_done, char precip_marker,
            char frozen_marker, int& daily_column_count);
void OUTMO(SimulationState& s);
void OUTMO1(SimulationState& s);
void OUTMO2(SimulationState& s);
void OUTYR(SimulationState& s);
void OUTAV(SimulationState& s);
void OUTPEK(SimulationState& s);
void OUTSW(SimulationState& s);

}  // namespace lysim
