// The entry points of the lysim-maps module (see map_module.hpp).
#include <exception>

#include "maps/map_files.hpp"
#include "maps/map_module.hpp"

namespace lm = lysim::maps;

extern "C" {

// The static string keeps the returned pointer valid after the call. It is built from the sizes
// and versions this module was compiled with, which the loader compares with its own.
__attribute__((visibility("default"))) const char* lysim_maps_abi() {
  static const std::string abi = lm::maps_module_abi();
  return abi.c_str();
}

__attribute__((visibility("default"))) bool lysim_maps_write(const std::string& dir,
                                                             const lm::MapCollector& c,
                                                             const lm::MapInfo& info,
                                                             lm::MapFiles& files,
                                                             std::string& error) {
  // `files` is assigned only after write_map_files has returned, so when that throws the caller's
  // object stays as it was.
  try {
    files = lm::write_map_files(dir, c, info);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

// True means that the check ran, not that the system is usable: its finding is in `problem`. False
// means that the check itself threw.
__attribute__((visibility("default"))) bool lysim_maps_crs_problem(const std::string& crs,
                                                                   std::string& problem,
                                                                   std::string& error) {
  try {
    problem = lm::coordinate_system_problem(crs);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // extern "C"
