#pragma once
// The weather of many stations, each cell with its own: a station table
// (a CSV file naming each station's three climate files) or a weather
// store (climate.nc of lysim-climate, read through its module), and the
// assignment of the design file's cells to the stations (a CSV file
// `cell,station`). A station is what the three climate files of the run
// parameter file are; a cell gets exactly the weather a run of it alone
// with its station's three files would read.
#include <cstddef>
#include <memory>
#include <string>

#include "input/climate_source.hpp"

namespace lysim {

inline constexpr const char* kStationTableKind = "station table";
inline constexpr const char* kWeatherStoreKind = "weather store";

// The stations held in memory at most, unless the cells under way hold
// more (see input/station_cache.hpp).
inline constexpr std::size_t kDefaultClimateMemoryMb = 1024;

struct StationChoice {
  std::string climate;      // the station table or the weather store, as named
  std::string cells;        // the assignment of the cells, as named
  std::string design_path;  // the soil and design file whose cells are assigned
  std::size_t memory_bytes = kDefaultClimateMemoryMb << 20;
  int threads = 1;  // that load and check the stations before the run
};

// Whether `path` is a weather store (a NetCDF-4 file) rather than a table.
bool is_weather_store(const std::string& path);

// The stations of `choice`. Nothing is read yet but whether the two files
// are there (InputError naming them); the table or store, the assignment
// and the design file's cell numbers are read when the source is first
// checked or asked for weather, the stations as cells need them.
std::unique_ptr<ClimateSource> open_station_weather(const StationChoice& choice);

// The same stations, from the description() of such a source (in another
// process of an MPI run).
std::unique_ptr<ClimateSource> open_station_weather(const ClimateDescription& d);

}  // namespace lysim
