#pragma once
// Profile set-up of one cell: subprofiles and segments, soil-water
// characteristics and initial moisture, process coefficients, and the start
// values of vegetation, soil temperature and snow. What the driver calls;
// the named operations of the set-up are in setup_internal.hpp.
#include "state/simulation_state.hpp"

namespace lysim {

// Brooks-Corey characteristics of each layer read (residual water content,
// pore-size index, bubbling pressure, corrected wilting point); runs right
// after the record is read, before the winter solar pass.
void layer_soil_characteristics(SimulationState& s);

// The profile set-up after the record has been read, in its fixed order:
// CNTRLD, SGMNT, the retention parameters, the sums over the top seven
// segments and ETCOEF, the segment water totals and copies with the
// subprofile bounds, the resets of the day's values, INITIA; then
// day_of_year = 0 and days_in_year = 365.
void setup_profile(SimulationState& s);

// The snow constants and start values, at the start of each run of the
// cell (the warm-up year and the reported run).
void SNOCOEF(SimulationState& s);

// The drainage time steps and the start-of-run layer water of each run of
// the cell; excess2..6 are the water deeper subprofiles could not take in.
void SETUPS(SimulationState& s, Table<float, kMaxLayers>& layer_start_water,
            Table<double, kMaxSegments>& seg_change_d,
            Table<double, kMaxSegments>& seg_prev_change_d, float& excess2, float& excess3,
            float& excess4, float& excess5, float& excess6);

}  // namespace lysim
