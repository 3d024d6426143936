#pragma once
// The gridded weather of the conversion tests: a small latitude-longitude
// grid over part of Seattle, days from 1999-12-30 to 2002-01-02 (the whole
// years 2000 and 2001 and two days on either side), and four cells, and the
// station files the conversion must give for it.
#include <string>
#include <utility>
#include <vector>

#include "climate/station_text.hpp"
#include "forcing.hpp"
#include "support/case_files.hpp"

namespace lysim::testing {

// 3 rows (47.62, 47.60, 47.58 N: north first) by 4 columns (122.30 to
// 122.24 W) of 0.02 degrees; precipitation in mm/day (float), temperature in
// K (int16 x 0.01 + 273.15), solar radiation in W m-2 (float).
Forcing base_forcing();
inline constexpr std::size_t kBaseDays = 2 + 366 + 365 + 2;

// The base values: precipitation (mm/day), temperature (0.01 K above
// 273.15 K, packed), solar radiation (W m-2) at day t, row y, column x.
double base_precipitation(std::size_t t, std::size_t y, std::size_t x);
double base_temperature(std::size_t t, std::size_t y, std::size_t x);
double base_solar(std::size_t t, std::size_t y, std::size_t x);

// Cells 1 to 4, in degrees (EPSG:4326): grid cells y0 x0, y0 x1, y0 x0 and
// y2 x3.
std::vector<std::pair<double, double>> base_cells();

// The texts of the station of grid cell (y, x) for 2000-2001 computed from
// the base values, rounded as the files show them.
climate::StationTexts expected_texts(std::size_t y, std::size_t x);

// A conversion in a scratch folder: the forcing file and the design file
// are written there, lysim-climate runs with their paths.
struct Conversion {
  ScratchDir dir;
  Forcing forcing = base_forcing();
  std::vector<std::pair<double, double>> cells = base_cells();
  std::string crs = "EPSG:4326";
  std::string solar;               // FILES:VAR of --solar, when not the forcing file's rsds
  std::vector<std::string> extra;  // more options
  std::string out, err;
  std::string forcing_path() const { return dir.file("forcing.nc"); }
  std::string output() const { return dir.file("out"); }
  // Writes the inputs (unless `write` is false) and runs lysim-climate;
  // returns its exit status.
  int run(bool write = true);
};

// Runs lysim-climate with `args` (without the program name).
int run_climate(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace lysim::testing
