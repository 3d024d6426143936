#pragma once
// The resolution of the three climate text files and the text of a station.
//
// The fixed-column layouts of the files set how finely a value can be
// written: precipitation in F5.2 fields (0.01 mm), temperature in F6.1
// (0.1 deg C), solar radiation in F7.1 (0.1 MJ/m2), the header's monthly
// normals and latitude in F6.2 (0.01). A value too large for its field with
// those decimals is written with fewer, as the files' reader takes an
// explicit decimal point: 100 mm or more of precipitation with one decimal
// ("101.9"), 1,000 mm or more with none ("1234."). The weather store holds
// every value already rounded to what its field shows (the quantised values
// below), so that the text made from the store is exact.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "climate/station_files.hpp"

namespace lysim::climate {

// A field of the text files: its width and its decimals.
struct Field {
  int width, decimals;
};
inline constexpr Field kPrecipField{5, 2};       // mm per day
inline constexpr Field kTemperatureField{6, 1};  // deg C
inline constexpr Field kSolarField{7, 1};        // MJ/m2 per day
inline constexpr Field kHeaderField{6, 2};       // normals, latitude

// `v` rounded to what field `f` writes, in units of 10^-f.decimals (a half
// away from zero): to f.decimals decimals when the text fits the field,
// else to the most decimals that fit. Empty when no form fits.
std::optional<std::int64_t> quantise(double v, Field f);
// The same for the ratio num / den (den > 0) of a value in units of
// 10^-f.decimals, rounded exactly (the monthly normals: a sum over days or
// years divided by their count).
std::optional<std::int64_t> quantise_ratio(std::int64_t num, std::int64_t den, Field f);

// Appends quantised value `q` (units of 10^-f.decimals) as field `f`
// writes it, right-aligned: "12.34", " 101.9" in F6.1. Returns false (and
// appends nothing) when it does not fit.
bool append_field(std::string& out, std::int64_t q, Field f);

// Everything the three files of one station hold, quantised.
struct StationSeries {
  std::string precipitation_title, temperature_title, solar_title;  // at most 40 characters
  std::int64_t latitude = 0;                                        // 0.01 degrees
  std::array<std::int64_t, 12> precipitation_normals{};             // 0.01 mm per month
  std::array<std::int64_t, 12> temperature_normals{};               // 0.01 deg C
  int first_year = 0, years = 0;
  // Daily values from 1 January of the first year, every day of each year.
  std::span<const std::int32_t> precipitation;  // 0.01 mm
  std::span<const std::int16_t> temperature;    // 0.1 deg C
  std::span<const std::int16_t> solar;          // 0.1 MJ/m2
};

// Days of a year in the files and in the data's (Gregorian) calendar alike
// for the years the store takes (see gregorian_leap_differs).
int days_in_year(int year);
// True for the century years whose leap day the file reader and the
// Gregorian calendar disagree on (1900, 2100: the reader counts every fourth
// year as a leap year).
bool gregorian_leap_differs(int year);

// The monthly normals of the headers: the mean over the years of each
// month's precipitation total, and the mean of the daily mean temperatures
// of each month over all its days.
void compute_normals(StationSeries& s);

// The text of the three files: source code 7 and unit code 2 (metric, solar
// radiation in MJ/m2), the title, the normals (the solar file: the
// latitude), then one block of 37 lines per year, each line ending after its
// last day. Throws std::logic_error on a value its field cannot hold (the
// store's values are checked when it is written).
StationTexts station_texts(const StationSeries& s);

}  // namespace lysim::climate
