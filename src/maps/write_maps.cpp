// All files of the maps of a run, each written under a temporary name and
// renamed into place once every one is complete.
#include <fcntl.h>
#include <hdf5.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/errors.hpp"
#include "maps/count_text.hpp"
#include "maps/map_files.hpp"
#include "maps/variables.hpp"

namespace lysim::maps {
namespace {

namespace fs = std::filesystem;

std::string errno_text() { return std::strerror(errno); }

// The files of one writing of the maps: each under a temporary name in the
// maps folder until all are written. Removed unless committed, so that a
// failed or stopped writing leaves neither a part of a file nor a changed
// map of an earlier run.
class StagedFiles {
 public:
  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  ~StagedFiles() {
    for (const auto& [temp, final_path] : files_) {
      // Cut to nothing first: a library that still holds the file open
      // (after a failed write) keeps its blocks until the process ends.
      [[maybe_unused]] const int cut = ::truncate(temp.c_str(), 0);
      std::error_code ec;
      fs::remove(temp, ec);
    }
  }

  // A temporary file beside `final_path`, with the mode a new file gets.
  std::string add(const std::string& final_path) {
    const fs::path p(final_path);
    std::string temp = (p.parent_path() / ("." + p.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
      throw InputError("maps: " + final_path + " cannot be written: no temporary file in " +
                       p.parent_path().string() + ": " + errno_text());
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, static_cast<mode_t>(0666 & ~mask));
    ::close(fd);
    files_.emplace_back(std::move(temp), final_path);
    return files_.back().first;
  }

  // Puts every file on the disk, then renames each into place.
  void commit(const std::string& dir) {
    for (const auto& [temp, final_path] : files_) {
      // A file system that cannot synchronise (EINVAL) has nothing to wait for.
      const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)) {
        const std::string why = errno_text();
        if (fd >= 0) ::close(fd);
        throw InputError("maps: writing " + final_path + " failed: " + why);
      }
      ::close(fd);
    }
    for (auto& [temp, final_path] : files_) {
      if (std::rename(temp.c_str(), final_path.c_str()) != 0)
        throw InputError("maps: " + final_path + " cannot be replaced: " + errno_text());
      temp.clear();
    }
    files_.clear();
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);  // the new names on the disk; a file system may refuse, harmlessly
      ::close(fd);
    }
  }

 private:
  std::vector<std::pair<std::string, std::string>> files_;  // temporary, final
};

}  // namespace

// Quantities count from 1 while the table starts at 0, so 2 gives "runoff" and 6 gives
// "storage_change"; the caller must pass 1 to kMapQuantities.
const char* quantity_name(int quantity) { return kQuantities[quantity - 1].name; }

void stop_point(const MapInfo& info) {
  if (info.stop != nullptr && info.stop->load() != 0)
    throw InputError("maps: the writing was stopped; no map was replaced");
}

namespace {

// Writes one file under its temporary name; a failure names the file the
// user knows.
template <class Write>
void write_staged(StagedFiles& staged, const std::string& final_path, Write&& write) {
  const std::string temp = staged.add(final_path);
  try {
    write(temp);
  } catch (const InputError& e) {
    std::string m = e.what();
    for (std::size_t at = m.find(temp); at != std::string::npos; at = m.find(temp, at))
      m.replace(at, temp.size(), final_path);
    throw InputError(m);
  }
}

void write_all(const std::string& dir, const MapFiles& files, const MapCollector& c,
               const MapInfo& info) {
  StagedFiles staged;
  write_staged(staged, files.netcdf, [&](const std::string& t) { write_netcdf(t, c, info); });
  for (int q = 1; q <= kMapQuantities; ++q) {
    stop_point(info);
    const VariableInfo& v = kQuantities[q - 1];
    write_staged(
        staged, files.geotiffs[static_cast<std::size_t>(q - 1)], [&](const std::string& t) {
          write_geotiff(t, c.grid(), c.mean(q), info.crs,
                        std::string("mean annual ") + v.comment + ", mm", info.climate_change);
        });
  }
  stop_point(info);
  // What each cell is, a band per layer.
  std::vector<GeotiffLayer> layers;
  for (int k = 0; k < kCellLayers; ++k) {
    const auto layer = static_cast<CellLayer>(k);
    if (layer == kLayerLandClass && !c.has_land_classes()) continue;
    layers.push_back({kLayers[k].name, c.layer(layer)});
  }
  write_staged(staged, files.geotiffs.back(), [&](const std::string& t) {
    write_geotiff_layers(t, c.grid(), layers, info.crs, info.climate_change);
  });
  stop_point(info);
  write_staged(staged, files.png, [&](const std::string& t) { write_map_page(t, c, info); });
  stop_point(info);
  staged.commit(dir);
}

// The free space of the maps folder's file system, for the message of a
// failed write (the libraries do not always say that the disk is full).
std::string free_space_note(const std::string& dir) {
  struct statvfs s {};
  if (::statvfs(dir.c_str(), &s) != 0) return {};
  const unsigned long long bytes =
      static_cast<unsigned long long>(s.f_bavail) * static_cast<unsigned long long>(s.f_frsize);
  return " (the file system of " + dir + " has " +
         grouped_thousands(static_cast<long long>(bytes)) + " bytes free)";
}

}  // namespace

MapFiles write_map_files(const std::string& dir, const MapCollector& c, const MapInfo& info) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw InputError("maps: folder " + dir + " cannot be made: " + ec.message());
  // HDF5 closes the files still open when the process ends; a NetCDF file
  // whose writing failed (a full disk) is one, and closing it then crashes.
  // The writer closes every file it opens, so HDF5 need not: told before
  // its first use.
  H5dont_atexit();
  MapFiles files = map_file_paths(dir);
  try {
    write_all(dir, files, c, info);
  } catch (const InputError& e) {
    if (info.stop != nullptr && info.stop->load() != 0) throw;
    throw InputError(e.what() + free_space_note(dir));
  }
  return files;
}

}  // namespace lysim::maps
