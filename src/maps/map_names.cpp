// The names of the map files, known to the program before the map writers
// are loaded (no run output may take one of them).
#include <filesystem>

#include "maps/maps.hpp"
#include "maps/variables.hpp"

namespace lysim::maps {

MapFiles map_files_in(const std::string& dir) {
  const std::filesystem::path d(dir);
  MapFiles f;
  f.netcdf = (d / "lysim_maps.nc").string();
  for (const VariableInfo& v : kQuantities)
    f.geotiffs.push_back((d / (std::string(v.name) + "_mean.tif")).string());
  f.geotiffs.push_back((d / "cells.tif").string());  // what each cell is, a band per layer
  f.png = (d / "recharge_map.png").string();
  return f;
}

}  // namespace lysim::maps
