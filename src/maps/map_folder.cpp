// The maps folder and the names of the files in it: shared by the program,
// which checks the folder before the run, and the map writers.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "maps/maps.hpp"
#include "maps/variables.hpp"

namespace lysim::maps {

MapFiles map_file_paths(const std::string& dir) {
  const std::filesystem::path d(dir);
  MapFiles f;
  f.netcdf = (d / "lysim_maps.nc").string();
  for (const VariableInfo& v : kQuantities)
    f.geotiffs.push_back((d / (std::string(v.name) + "_mean.tif")).string());
  f.geotiffs.push_back((d / "cells.tif").string());  // what each cell is, a band per layer
  f.png = (d / "recharge_map.png").string();
  return f;
}

std::string map_folder_problem(const std::string& dir) {
  namespace fs = std::filesystem;
  const std::string at = "maps: the maps folder " + dir + " ";
  std::error_code ec;
  // The folder, or the nearest folder above it that exists (the folders
  // between are made when the maps are written).
  fs::path p = fs::absolute(dir, ec).lexically_normal();
  if (ec) return at + "cannot be found: " + ec.message();
  if (!p.has_filename()) p = p.parent_path();  // "maps/"
  const fs::path full = p;
  fs::path missing;  // the first folder to make
  while (!fs::exists(p, ec) && p.has_relative_path()) {
    missing = p;
    p = p.parent_path();
  }
  if (!fs::is_directory(p, ec))
    return missing.empty() ? at + "is not a folder (" + dir + " is a file)"
                           : at + "cannot be made: " + p.string() + " is not a folder";
  // Tried, not judged from the permissions, which say nothing of a file
  // system mounted read-only or of what root may do; nothing is left.
  if (!missing.empty()) {
    if (::mkdir(missing.c_str(), 0777) != 0)
      return at + "cannot be made" + (missing == full ? "" : " (" + missing.string() + ")") + ": " +
             std::strerror(errno);
    ::rmdir(missing.c_str());
    return {};
  }
  std::string probe = (p / ".lysim-maps.XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return at + "cannot be written: " + std::strerror(errno);
  ::close(fd);
  ::unlink(probe.c_str());
  const MapFiles f = map_file_paths(dir);
  std::vector<std::string> names{f.netcdf, f.png};
  names.insert(names.end(), f.geotiffs.begin(), f.geotiffs.end());
  for (const std::string& n : names)
    if (fs::is_directory(n, ec)) return "maps: " + n + " is a folder, where a map file belongs";
  return {};
}

}  // namespace lysim::maps
