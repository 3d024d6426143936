#pragma once
// Writing a weather store (climate/store_format.hpp): the stations first,
// then their series in blocks of stations.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace lysim::climate {

// What a station's headers hold besides its normals.
struct StoreStation {
  std::string id;
  std::string precipitation_title, temperature_title, solar_title;
  double lon = 0, lat = 0;    // centre of its grid cell, degrees
  std::int64_t latitude = 0;  // the solar file's, 0.01 degrees
};

class StoreWriter {
 public:
  // Creates the file (replacing one there) and writes the stations;
  // `attributes` are global text attributes (source, history). InputError
  // names the file on a failure.
  StoreWriter(const std::string& path, int first_year, int last_year,
              std::span<const StoreStation> stations,
              const std::vector<std::pair<std::string, std::string>>& attributes);
  ~StoreWriter();
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  // The series of stations [first, first + count): every day of each,
  // station after station (count * days values), and their normals (12
  // each).
  void write(std::size_t first, std::size_t count, std::span<const std::int32_t> precipitation,
             std::span<const std::int16_t> temperature, std::span<const std::int16_t> solar,
             std::span<const std::int32_t> precipitation_normals,
             std::span<const std::int32_t> temperature_normals);
  // Closes the file; a failure throws InputError (the file is then unusable).
  void close();

 private:
  void check(int status, const std::string& what) const;
  std::string path_;
  int id_ = -1;
  std::size_t days_ = 0;
  int precipitation_ = -1, temperature_ = -1, solar_ = -1;
  int precipitation_normal_ = -1, temperature_normal_ = -1;
};

}  // namespace lysim::climate
