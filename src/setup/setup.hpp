#pragma once
// Profile set-up of one cell: subprofiles and segments, soil-water
// characteristics and initial moisture, process coefficients, and the start
// values of vegetation, soil temperature and snow.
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

void CNTRLD(SimulationState& s);
void SGMNT(SimulationState& s);
void retention_parameters(SimulationState& s);
void ETCOEF(SimulationState& s);
void INITIA(SimulationState& s);
void DATFIT(int n, const float* values, float& mean, float& a, float& b);
float AHU(int first_day, int last_day, float mean, float a, float b);
float COMPUT(float mean, float a, float b, int day, int period);
void SNOCOEF(SimulationState& s);
void SETUPS(SimulationState& s, Table<float, kMaxLayers>& layer_start_water,
            Table<double, kMaxSegments>& seg_change_d,
            Table<double, kMaxSegments>& seg_prev_change_d, float& excess2, float& excess3,
            float& excess4, float& excess5, float& excess6);

}  // namespace lysim
