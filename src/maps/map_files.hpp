#pragma once
// The map writers: the CF NetCDF file, the GeoTIFFs and the PNG page, with
// GDAL, netCDF and cairo. They form the lysim-maps module (loaded by
// write_maps and crs_problem, maps.hpp) and a library for the tests.
#include <cstdint>
#include <string>
#include <vector>

#include "maps/maps.hpp"

namespace lysim::maps {

// Names of the map quantities (kMapPrecipitation..kMapStorageChange), as
// the files use them.
const char* quantity_name(int quantity);

// What crs_problem and write_maps do, once the module is loaded.
std::string coordinate_system_problem(const std::string& crs);
MapFiles write_map_files(const std::string& dir, const MapCollector& c, const MapInfo& info);

// Parts of the map page, to find a place of the grid on it.
struct PageLayout {
  int width = 0, height = 0;         // pixels
  double map_left = 0, map_top = 0;  // pixel position of the grid's north-west corner
  double cell_pixels = 0;            // pixels per 250 m cell
};
PageLayout page_layout(const MapGrid& g);
// The map of mean annual precipitation, below that of recharge on the page
// of a run whose cells have the weather of several stations: its place,
// and the height of the whole page.
PageLayout precipitation_map_layout(const MapGrid& g);

// The grey of no-data cells on the page (0..255 each).
inline constexpr unsigned char kNoDataGrey = 190;

// Throws InputError when info.stop asks the writing to end (see MapInfo).
void stop_point(const MapInfo& info);

// ---- the files one at a time (write_map_files writes them all) ----
void write_netcdf(const std::string& path, const MapCollector& c, const MapInfo& info);
// `climate_change`, when not empty, is the dataset's metadata item
// CLIMATE_CHANGE (what the weather was changed by, MapInfo::climate_change).
void write_geotiff(const std::string& path, const MapGrid& g, const std::vector<float>& values,
                   const std::string& crs, const std::string& description,
                   const std::string& climate_change = {});
// A GeoTIFF of integer bands, one per layer (no-data -9999).
struct GeotiffLayer {
  std::string description;
  std::vector<std::int32_t> values;
};
void write_geotiff_layers(const std::string& path, const MapGrid& g,
                          const std::vector<GeotiffLayer>& layers, const std::string& crs,
                          const std::string& climate_change = {});
// A GeoTIFF of Float32 bands (no-data -9999).
struct GeotiffBand {
  std::string description;
  std::vector<float> values;
};
void write_geotiff_bands(const std::string& path, const MapGrid& g,
                         const std::vector<GeotiffBand>& bands, const std::string& crs);
void write_map_page(const std::string& path, const MapCollector& c, const MapInfo& info);

}  // namespace lysim::maps
