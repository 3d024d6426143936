#pragma once
// Daily surface processes: frozen soil and snow, runoff, vegetation and
// evapotranspiration. Each reads and writes the cell's state.
#include "state/simulation_state.hpp"

namespace lysim {

// Frozen-soil flag from a 30-day running mean of the air temperature (degC)
// and a counter of warm days.
void FRZCHK(SimulationState& s);
// The day's rain or snow and the snowpack (kept in mm and degC): melt,
// retention, refreezing and the released water (inches); `day_type` is
// 1 on a snow day, 2 on a rain day.
void SNOW(SimulationState& s, int& day_type);
// Surface runoff (inches) by the SCS curve number, the retention parameter
// shrinking as the top of the profile wets up.
void RUNOFF(SimulationState& s);
// Soil temperature (degC) at the bottom of the evaporative zone.
void SOLT(SimulationState& s);
// Temperature stress of plant growth (0 to 1) at air temperature `ta` (degC);
// `dta` is `ta` above the crop's base temperature (degC).
void TSTR(SimulationState& s, float& dta, float& ta);
// The cover crop: residue decay, biomass (kg/ha), heat units and leaf area
// index of the day.
void CRPMOD(SimulationState& s);
// Splits the day's potential evapotranspiration (inches) into surface
// evaporation, soil evaporation and transpiration, and sets the infiltration.
void EVAPOT(SimulationState& s);
// Draws soil evaporation and transpiration (inches) from the evaporative-zone
// segments; `water_stress` returns the plant water stress (0 to 1).
void ETCHK(SimulationState& s, float& water_stress);
// Share (0 to 1) of the soil-evaporation demand drawn from between the depths
// `top` and `bottom` of an extraction depth `depth` (all in the same unit).
float WFS(float& top, float& bottom, float& depth);
// Penman potential evapotranspiration (inches/day) into the day's fluxes;
// `rad_term` and `aero_term` return its radiation and aerodynamic parts.
void POTET(SimulationState& s, float& rad_term, float& aero_term);

}  // namespace lysim
