// write_maps and crs_problem: the map writers of the lysim-maps module,
// loaded on first use (see maps.hpp).
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/errors.hpp"
#include "maps/map_module.hpp"
#include "maps/maps.hpp"

namespace lysim::maps {
namespace {

struct MapsModule {
  WriteFunction write = nullptr;
  CrsFunction crs = nullptr;
};

// The module's path: LYSIM_MAPS_MODULE, or the file next to the program.
std::filesystem::path module_path() {
  if (const char* p = std::getenv("LYSIM_MAPS_MODULE"); p && *p) return p;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::path(".") : exe.parent_path()) / kMapsModuleFile;
}

MapsModule load() {
  const std::string path = module_path().string();
  const std::string cannot = "maps: the map writers (" + path + ") cannot be loaded: ";
  const std::string hint =
      " (the module lysim-maps.so is built with the program and looked for next to it; "
      "LYSIM_MAPS_MODULE may name it)";
  // Kept for the life of the process: the functions are called until its end.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = dlerror();
    throw InputError(cannot + (why ? why : "unknown error") + hint);
  }
  auto abi = reinterpret_cast<AbiFunction>(dlsym(h, kAbiSymbol));
  MapsModule m;
  m.write = reinterpret_cast<WriteFunction>(dlsym(h, kWriteSymbol));
  m.crs = reinterpret_cast<CrsFunction>(dlsym(h, kCrsSymbol));
  if (!abi || !m.write || !m.crs) throw InputError(cannot + "it is not a lysim map module" + hint);
  const std::string theirs = abi(), ours = maps_module_abi();
  if (theirs != ours) {
    throw InputError(cannot + "it belongs to another build (" + theirs + "; this program: " + ours +
                     ")" + hint);
  }
  return m;
}

const MapsModule& module() {
  static const MapsModule m = load();  // once per process; a failure is tried again
  return m;
}

}  // namespace

void load_map_writers() { module(); }

std::string crs_problem(const std::string& crs) {
  std::string problem, error;
  if (!module().crs(crs, problem, error)) throw InputError(error);
  return problem;
}

MapFiles write_maps(const std::string& dir, const MapCollector& c, const MapInfo& info) {
  MapFiles files;
  std::string error;
  if (!module().write(dir, c, info, files, error)) throw InputError(error);
  return files;
}

}  // namespace lysim::maps
