#pragma once
// A station of a weather store as the three climate text files of the run
// parameter file: the same text that `lysim-climate --station-files` writes,
// so that a run reading the station from the store and a run reading the
// written files parse the same lines. Header only: shared by the store's
// reader module and the program that loads it.
#include <string>
#include <string_view>

namespace lysim::climate {

// The contents of the three files, each a four-line header and 37 lines per
// year, lines ended by '\n'.
struct StationTexts {
  std::string precipitation, temperature, solar;
};

// The files `--station-files` writes for a station: STATION_PRECIP.DAT,
// STATION_TEMPER.DAT and STATION_SOLAR.DAT (the names of the Seattle files,
// with the station in place of SEA).
inline std::string precipitation_file_name(std::string_view station) {
  return std::string(station) + "_PRECIP.DAT";
}
inline std::string temperature_file_name(std::string_view station) {
  return std::string(station) + "_TEMPER.DAT";
}
inline std::string solar_file_name(std::string_view station) {
  return std::string(station) + "_SOLAR.DAT";
}

}  // namespace lysim::climate
