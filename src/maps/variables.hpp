#pragma once
// Names, long names and CF standard names of the map variables. Internal to
// src/maps. Depths of water are given in kg m-2 (1 kg m-2 of water is 1 mm),
// the units of CF's standard names for amounts of water, so that each
// quantity CF names carries its standard name; the long names stay short
// enough for a plot's label, and the comment says the rest.
#include "output/cell_output.hpp"

namespace lysim::maps {

struct VariableInfo {
  const char* name;
  const char* long_name;      // short: plot labels
  const char* comment;        // what it is, in full
  const char* standard_name;  // empty: the CF table has none for it
};

// kMapPrecipitation..kMapStorageChange at [0..5].
inline constexpr VariableInfo kQuantities[kMapQuantities] = {
    {"precipitation", "precipitation", "precipitation", "precipitation_amount"},
    {"runoff", "surface runoff", "surface runoff", "surface_runoff_amount"},
    {"evapotranspiration", "evapotranspiration", "evapotranspiration",
     "water_evapotranspiration_amount"},
    {"lateral_drainage", "lateral drainage", "lateral drainage collected from all subprofiles",
     "subsurface_runoff_amount"},
    {"recharge", "recharge",
     "water leaving the bottom of the profile (groundwater recharge of a natural soil, leakage "
     "through the bottom liner of a landfill)",
     ""},
    {"storage_change", "change of storage",
     "change of water storage in the profile and the snow cover", ""},
};

// Grid series components 1..12 at [0..11], as the twelve series files.
inline constexpr VariableInfo kSeries[kSeriesComponents] = {
    {"precipitation", "precipitation", "precipitation (grid series file 1)",
     "precipitation_amount"},
    {"runoff", "surface runoff", "surface runoff (grid series file 2)", "surface_runoff_amount"},
    {"evapotranspiration", "evapotranspiration", "evapotranspiration (grid series file 3)",
     "water_evapotranspiration_amount"},
    {"drainage_1", "lateral drainage 1",
     "lateral drainage collected above liner 1, recirculated part included (grid series file 4)",
     ""},
    {"percolation_1", "percolation 1",
     "percolation or leakage out of subprofile 1 (grid series file 5)", ""},
    {"drainage_2", "lateral drainage 2",
     "lateral drainage collected above liner 2, recirculated part included (grid series file 6)",
     ""},
    {"percolation_2", "percolation 2",
     "percolation or leakage out of subprofile 2 (grid series file 7)", ""},
    {"drainage_3", "lateral drainage 3",
     "lateral drainage collected above liner 3, recirculated part included (grid series file 8)",
     ""},
    {"percolation_3", "percolation 3",
     "percolation or leakage out of subprofile 3 (grid series file 9)", ""},
    {"surface_evaporation", "surface evaporation",
     "evaporation at the surface: snow, intercepted and ponded water (grid series file 10)", ""},
    {"transpiration", "transpiration", "transpiration (grid series file 11)",
     "transpiration_amount"},
    {"subsurface_evaporation", "soil evaporation",
     "evaporation from the soil (grid series file 12)", ""},
};

// The per-cell layers (CellLayer order), integers.
struct LayerInfo {
  const char* name;
  const char* long_name;
  const char* comment;
  const char* flag_meanings;  // empty: not a flag variable
};
inline constexpr LayerInfo kLayers[] = {
    {"cell_number", "cell number", "cell number of the record in the soil and design file", ""},
    {"record", "record", "place of the cell's record in the soil and design file, from 1", ""},
    {"subprofiles", "subprofiles", "number of subprofiles of the profile", ""},
    {"liner", "liner", "whether a layer of the profile is a liner (layer type 3 or 4)",
     "no_liner liner"},
    {"bottom_layer_type", "bottom layer type",
     "type of the last layer of the profile, as the soil and design file's layer types",
     "vertical_percolation_layer lateral_drainage_layer barrier_soil_liner "
     "flexible_membrane_liner"},
    {"land_class", "land class",
     "class code of the cell in the class raster of lysim-design (from the design file's side "
     "file of land classes)",
     ""},
};

}  // namespace lysim::maps
