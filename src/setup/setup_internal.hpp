#pragma once
// The operations of the profile set-up that setup_profile runs in its fixed
// order, and the steps that run inside SGMNT or between them. Exposed to the
// sources and the tests of this folder; the driver only needs setup.hpp.
#include "state/simulation_state.hpp"

namespace lysim {

void CNTRLD(SimulationState& s);
void SGMNT(SimulationState& s);
void retention_parameters(SimulationState& s);
void ETCOEF(SimulationState& s);
void INITIA(SimulationState& s);
// The fit of the monthly temperature normals (DATFIT), the heat units of a
// span of days (AHU) and the fitted temperature of a day (COMPUT), of the
// vegetation's start values.
void DATFIT(int n, const float* values, float& mean, float& a, float& b);
float AHU(int first_day, int last_day, float mean, float a, float b);
float COMPUT(float mean, float a, float b, int day, int period);

}  // namespace lysim

namespace lysim::setup_detail {

inline bool is_liner(int layer_type) { return is_liner_type(layer_type); }

// Initial volumetric water of layer j (inside SGMNT, before the unit
// conversions): field capacity, membranes dry, barrier soils saturated.
void initial_moisture(SimulationState& s, int j);

// Storages, water, conductivity and Brooks-Corey values of every segment,
// with the layer bounds of the segments and the 64-bit copies.
void segment_properties(SimulationState& s);

// Depth over which evapotranspiration draws water.
void extraction_depth(SimulationState& s);

// Segment and layer bounds of each subprofile handed to the drainage.
void subprofile_bounds(SimulationState& s);

// Water copies of the segments after the set-up.
void segment_water_copies(SimulationState& s);

// Day values and carry-overs cleared before the warm-up year.
void reset_day_values(SimulationState& s);

// Drainage time steps per day of each subprofile (first pass of SETUPS).
void drainage_time_steps(SimulationState& s);

}  // namespace lysim::setup_detail
