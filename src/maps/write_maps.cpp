// All files of the maps of a run.
#include <filesystem>
#include <system_error>

#include "base/errors.hpp"
#include "maps/map_files.hpp"
#include "maps/variables.hpp"

namespace lysim::maps {

const char* quantity_name(int quantity) { return kQuantities[quantity - 1].name; }

MapFiles write_map_files(const std::string& dir, const MapCollector& c, const MapInfo& info) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw InputError("maps: folder " + dir + " cannot be made: " + ec.message());
  const MapFiles files = map_files_in(dir);
  write_netcdf(files.netcdf, c, info);
  for (int q = 1; q <= kMapQuantities; ++q)
    write_geotiff(files.geotiffs[static_cast<std::size_t>(q - 1)], c.grid(), c.mean(q), info.crs,
                  std::string("mean annual ") + kQuantities[q - 1].comment + ", mm");
  // What each cell is, a band per layer.
  std::vector<GeotiffLayer> layers;
  for (int k = 0; k < kCellLayers; ++k) {
    const auto layer = static_cast<CellLayer>(k);
    if (layer == kLayerLandClass && !c.has_land_classes()) continue;
    layers.push_back({kLayers[k].name, c.layer(layer)});
  }
  write_geotiff_layers(files.geotiffs.back(), c.grid(), layers, info.crs);
  write_map_page(files.png, c, info);
  return files;
}

}  // namespace lysim::maps
