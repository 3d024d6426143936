#pragma once
// Daily surface processes: frozen soil and snow, runoff, vegetation and
// evapotranspiration. Each reads and writes the cell's state.
#include "state/simulation_state.hpp"

namespace lysim {

// Frozen-soil flag from a 30-day running mean of the air temperature (degC)
// and a counter of warm days.
void FRZCHK(SimulationState& s);
// The day's rain or snow and the snowpack (kept in mm and degC): melt,
// retention, refreezing and the released water (inches); returns in
// `day_type` 1 on a snow day, 2 on a rain day.
void SNOW(SimulationState& s, int& day_type);
// Surface runoff (inches) by the SCS curve number, the retention parameter
// shrinking as the top of the profile wets up.
void RUNOFF(SimulationState& s);
// Soil temperature (degC) at the bottom of the evaporative zone.
void SOLT(SimulationState& s);
// Temperature stress of plant growth (0 to 1, into sf.temperature_stress) at
// air temperature `ta` (degC), `dta` above the crop's base temperature
// (degC, positive).
void TSTR(SurfaceState& sf, float dta, float ta);
// The cover crop: residue decay, biomass (kg/ha), heat units and leaf area
// index of the day.
void CRPMOD(SimulationState& s);
// Splits the day's potential evapotranspiration (inches) into surface
// evaporation, soil evaporation and transpiration, and sets the infiltration.
void EVAPOT(SimulationState& s);
// Draws soil evaporation and transpiration (inches) from the evaporative-zone
// segments; returns the plant water stress (0 to 1) in `water_stress`.
void ETCHK(SimulationState& s, float& water_stress);
// Share (0 to 1) of the soil-evaporation demand drawn from between the depths
// `top` and `bottom` below the surface, of an extraction depth `depth` (all
// three in one unit: inches in ETCHK).
float WFS(float top, float bottom, float depth);
// Penman potential evapotranspiration (inches/day) into the day's fluxes;
// returns its radiation and aerodynamic parts (inches/day) in `rad_term` and
// `aero_term`.
void POTET(SimulationState& s, float& rad_term, float& aero_term);

}  // namespace lysim
