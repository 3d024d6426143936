#pragma once
// Daily surface processes: frozen soil and snow, runoff, vegetation and
// evapotranspiration. Each reads and writes the cell's state.
#include "state/simulation_state.hpp"

namespace lysim {

void FRZCHK(SimulationState& s);
void SNOW(SimulationState& s, int& day_type);  // 1 snow day, 2 rain day
void RUNOFF(SimulationState& s);
void SOLT(SimulationState& s);
void TSTR(SimulationState& s, float& dta, float& ta);
void CRPMOD(SimulationState& s);
void EVAPOT(SimulationState& s);
void ETCHK(SimulationState& s, float& water_stress);
float WFS(float& top, float& bottom, float& depth);
void POTET(SimulationState& s, float& rad_term, float& aero_term);

}  // namespace lysim
