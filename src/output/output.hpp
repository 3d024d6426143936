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

// Values of the maps (CellOutput::maps), when the run keeps them: the
// reported year just ended, before the report converts its totals; and the
// cell's end, after its grid series lines.
void map_values_year(SimulationState& s);
void map_values_cell_end(SimulationState& s);

}  // namespace lysim
