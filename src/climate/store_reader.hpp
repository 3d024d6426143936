#pragma once
// Reading a weather store (climate/store_format.hpp) with the netCDF
// library: its stations and each station's three climate texts. Used by the
// store module (lysim-climate-store.so) and by `lysim-climate
// --station-files`; one object at a time per thread (the netCDF library is
// not thread-safe).
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "climate/station_files.hpp"

namespace lysim::climate {

class StoreReader {
 public:
  // Opens the store; a missing file, a file that is not a weather store or
  // one of another format version throws InputError naming it.
  explicit StoreReader(const std::string& path);
  ~StoreReader();
  StoreReader(const StoreReader&) = delete;
  StoreReader& operator=(const StoreReader&) = delete;

  const std::string& path() const { return path_; }
  const std::vector<std::string>& stations() const { return stations_; }
  int first_year() const { return first_year_; }
  int last_year() const { return last_year_; }
  std::optional<std::size_t> find(std::string_view station) const;

  // The three texts of station `index` (< stations().size()).
  StationTexts texts(std::size_t index) const;

 private:
  int var(const char* name) const;
  std::string title(int var, std::size_t index) const;

  std::string path_;
  int id_ = -1;
  std::vector<std::string> stations_;
  std::unordered_map<std::string, std::size_t> index_;
  int first_year_ = 0, last_year_ = 0;
  std::size_t days_ = 0;
};

}  // namespace lysim::climate
