#pragma once
// A weather store opened through the store module, for lysim's input layer.
//
// A weather store (written by lysim-climate, a NetCDF-4 file: see
// climate/store_format.hpp) holds many stations; each station is what the
// three climate files of the run parameter file are, and reading it gives
// exactly the text of those files:
//
//   lysim::climate::WeatherStore store("out/climate.nc");  // InputError if unusable
//   std::optional<std::size_t> i = store.find("y12x34");    // std::nullopt if absent
//   lysim::climate::StationTexts t = store.read(*i);
//   layout::TextFile precip("out/climate.nc: " + precipitation_file_name("y12x34"),
//                           t.precipitation);  // and so the temperature and solar texts
//
// i.e. a station's texts become layout::TextFile objects and go through the
// climate loader as the files read from disk do; the names of
// climate/station_files.hpp are those `lysim-climate --station-files`
// writes the same texts under.
//
// The store is read by the module lysim-climate-store.so (netCDF and HDF5
// are linked there, not here: a run that names no store loads neither). The
// module is looked for in LYSIM_CLIMATE_STORE_MODULE, else next to the
// program; it is loaded when the first store is opened and kept to the end
// of the process. A missing module, or one of another build, throws
// InputError saying where it was looked for. Every call into the module is
// made under one lock, so a WeatherStore may be read from several threads
// (one at a time); open a store once per process.
//
// A read decompresses the station's three chunks and makes its text: about
// 0.3 ms and 75 kB of text for 10 years (docs/performance.md), so a run
// keeps the stations its cells under way share rather than reading them
// for every cell.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "climate/station_files.hpp"

struct lysim_climate_store;

namespace lysim::climate {

inline constexpr const char* kStoreModuleFile = "lysim-climate-store.so";
inline constexpr const char* kStoreModuleVariable = "LYSIM_CLIMATE_STORE_MODULE";

class WeatherStore {
 public:
  // Opens the store at `path`; InputError names the file and what is wrong.
  explicit WeatherStore(const std::string& path);
  ~WeatherStore();
  WeatherStore(WeatherStore&& o) noexcept;
  WeatherStore& operator=(WeatherStore&& o) noexcept;
  WeatherStore(const WeatherStore&) = delete;
  WeatherStore& operator=(const WeatherStore&) = delete;

  const std::string& path() const { return path_; }
  // Every station's series covers these years, whole.
  int first_year() const { return first_year_; }
  int last_year() const { return last_year_; }
  // The station identifiers, in the order of the file.
  const std::vector<std::string>& stations() const { return stations_; }
  std::optional<std::size_t> find(std::string_view station) const;

  // The texts of station `index` (< stations().size()), read from the file
  // at each call (nothing is cached here); InputError on a read failure.
  StationTexts read(std::size_t index) const;

 private:
  std::string path_;
  lysim_climate_store* handle_ = nullptr;
  std::vector<std::string> stations_;
  std::unordered_map<std::string, std::size_t> index_;
  int first_year_ = 0, last_year_ = 0;
};

// Loads the store module ahead of the first store, so that a run finds a
// missing module before it starts; throws InputError as opening would.
void load_store_module();

}  // namespace lysim::climate
