#pragma once
// The interface between the program and the lysim-maps module: the names of
// its entry points and the mark of the build they belong to. The two sides
// exchange C++ objects, so a module whose objects are laid out otherwise (of
// another version or compiler) is refused rather than called.
#include <string>

#include "maps/maps.hpp"

namespace lysim::maps {

inline constexpr const char* kMapsModuleFile = "lysim-maps.so";

inline std::string maps_module_abi() {
  return std::string("lysim-maps ") + LYSIM_VERSION + ", g++ " + __VERSION__ + ", sizes " +
         std::to_string(sizeof(MapCollector)) + " " + std::to_string(sizeof(MapGrid)) + " " +
         std::to_string(sizeof(MapInfo)) + " " + std::to_string(sizeof(MapFiles)) + " " +
         std::to_string(sizeof(std::string));
}

// Entry points, by their C names. Exceptions do not cross between the two:
// a failure comes back as false with its message in `error`.
using AbiFunction = const char* (*)();
using WriteFunction = bool (*)(const std::string& dir, const MapCollector& c, const MapInfo& info,
                               MapFiles& files, std::string& error);
using CrsFunction = bool (*)(const std::string& crs, std::string& problem, std::string& error);
inline constexpr const char* kAbiSymbol = "lysim_maps_abi";
inline constexpr const char* kWriteSymbol = "lysim_maps_write";
inline constexpr const char* kCrsSymbol = "lysim_maps_crs_problem";

}  // namespace lysim::maps
