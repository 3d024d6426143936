#pragma once
// Names, long names and CF standard names of the map variables. Internal to
// src/maps. Depths are in mm of water; CF's standard names for most of these
// quantities are amounts in kg m-2 (numerically the same for water), and a
// standard name is given only where its canonical units are a length.
#include "state/simulation_state.hpp"

namespace lysim::maps {

struct VariableInfo {
  const char* name;
  const char* long_name;
  const char* standard_name;  // empty: none with units of length
  const char* cf_amount;      // the CF standard name of the amount in kg m-2, if any
};

// kMapPrecipitation..kMapStorageChange at [0..5].
inline constexpr VariableInfo kQuantities[kMapQuantities] = {
    {"precipitation", "precipitation", "lwe_thickness_of_precipitation_amount",
     "precipitation_amount"},
    {"runoff", "surface runoff", "", "surface_runoff_amount"},
    {"evapotranspiration", "evapotranspiration", "", "water_evapotranspiration_amount"},
    {"lateral_drainage", "lateral drainage collected from all subprofiles", "", ""},
    {"recharge",
     "water leaving the bottom of the profile (groundwater recharge of a natural soil, leakage "
     "through the bottom liner of a landfill)",
     "", ""},
    {"storage_change", "change of water storage in the profile and the snow cover", "", ""},
};

// Grid series components 1..12 at [0..11], as the twelve series files.
inline constexpr VariableInfo kSeries[kSeriesComponents] = {
    {"precipitation", "precipitation", "lwe_thickness_of_precipitation_amount",
     "precipitation_amount"},
    {"runoff", "surface runoff", "", "surface_runoff_amount"},
    {"evapotranspiration", "evapotranspiration", "", "water_evapotranspiration_amount"},
    {"drainage_1", "lateral drainage collected above liner 1, recirculated part included", "", ""},
    {"percolation_1", "percolation or leakage out of subprofile 1", "", ""},
    {"drainage_2", "lateral drainage collected above liner 2, recirculated part included", "", ""},
    {"percolation_2", "percolation or leakage out of subprofile 2", "", ""},
    {"drainage_3", "lateral drainage collected above liner 3, recirculated part included", "", ""},
    {"percolation_3", "percolation or leakage out of subprofile 3", "", ""},
    {"surface_evaporation", "evaporation at the surface (snow, intercepted and ponded water)", "",
     ""},
    {"transpiration", "transpiration", "", "transpiration_amount"},
    {"subsurface_evaporation", "evaporation from the soil (soil evaporation)", "", ""},
};

}  // namespace lysim::maps
