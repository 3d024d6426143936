#pragma once
// The weather store: a NetCDF-4 file of daily station series laid out by
// station, written by lysim-climate and read by the store module. Names of
// its dimensions, variables and attributes, shared by the writer and the
// reader.
//
//   dimensions: station = S, time = D (every day of the years), month = 12,
//               id_length, title_length = 40
//   station(station, id_length)     char, the station identifier
//   time(time)                      int, days since 1 January of the first year
//   lat(station), lon(station)      double, centre of the station's grid cell
//   precipitation(station, time)    int32 x 0.01 mm (daily total)
//   temperature(station, time)      int16 x 0.1 degC (daily mean)
//   solar(station, time)            int16 x 0.1 MJ m-2 (daily total)
//   precipitation_normal(station, month)  int32 x 0.01 mm (header normals)
//   temperature_normal(station, month)    int32 x 0.01 degC (header normals)
//   station_latitude(station)       int32 x 0.01 degrees (solar file header)
//   precipitation_title, temperature_title, solar_title (station, title_length)  char
//   global: lysim_weather_store (format version), first_year, last_year
//
// The daily variables are chunked one station by all days, so that reading a
// station reads one chunk of each, deflated. Every value is stored as the
// text files show it (climate/station_text.hpp), with CF scale_factor so that
// CF readers see physical units.

#include <cstddef>

namespace lysim::climate::store {

inline constexpr int kFormatVersion = 1;
inline constexpr const char* kFormatAttribute = "lysim_weather_store";
inline constexpr const char* kFirstYear = "first_year";
inline constexpr const char* kLastYear = "last_year";

inline constexpr const char* kStationDim = "station";
inline constexpr const char* kTimeDim = "time";
inline constexpr const char* kMonthDim = "month";
inline constexpr const char* kIdLengthDim = "id_length";
inline constexpr const char* kTitleLengthDim = "title_length";
inline constexpr std::size_t kTitleLength = 40;  // the A40 title of a file's header

inline constexpr const char* kStation = "station";
inline constexpr const char* kTime = "time";
inline constexpr const char* kMonth = "month";
inline constexpr const char* kLat = "lat";
inline constexpr const char* kLon = "lon";
inline constexpr const char* kPrecipitation = "precipitation";
inline constexpr const char* kTemperature = "temperature";
inline constexpr const char* kSolar = "solar";
inline constexpr const char* kPrecipitationNormal = "precipitation_normal";
inline constexpr const char* kTemperatureNormal = "temperature_normal";
inline constexpr const char* kStationLatitude = "station_latitude";
inline constexpr const char* kPrecipitationTitle = "precipitation_title";
inline constexpr const char* kTemperatureTitle = "temperature_title";
inline constexpr const char* kSolarTitle = "solar_title";

}  // namespace lysim::climate::store
