#pragma once
// Small CF NetCDF forcing files for the tests, written with the netCDF
// library: a grid of latitude and longitude (or projected x and y with a
// grid mapping), a daily time axis and variables whose values a function
// gives.
#include <netcdf.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lysim::testing {

struct ForcingVariable {
  std::string name;
  std::string units;  // empty: no units attribute
  nc_type type = NC_FLOAT;
  double scale = 1, offset = 0;  // written as scale_factor and add_offset unless 1 and 0
  bool fill = false;             // a _FillValue attribute
  double fill_value = -9999;
  // The value as stored (packed) at day index t, row y, column x; the
  // fill value where a value is missing.
  std::function<double(std::size_t t, std::size_t y, std::size_t x)> value;
};

struct Forcing {
  std::vector<double> y, x;  // coordinates of the rows and columns
  bool projected = false;    // x and y in metres with grid mapping `mapping`
  std::vector<std::pair<std::string, double>> mapping;  // CF grid mapping parameters
  std::string mapping_name;                             // grid_mapping_name
  std::string time_units = "days since 2000-01-01";
  std::string calendar = "standard";  // empty: no calendar attribute
  std::vector<double> time;           // values of the time coordinate
  std::vector<ForcingVariable> variables;
};

// Writes `f` to `path` (NetCDF-4), dimensions (time, y, x).
void write_forcing(const std::string& path, const Forcing& f);

// Days 0 .. n - 1 at noon, for time units "days since ...".
std::vector<double> daily(std::size_t first, std::size_t n);

// A soil and design file of one-layer records numbered from 1 at the given
// coordinates (only the cell number, x, y and the layer count matter here).
std::string design_text(const std::vector<std::pair<double, double>>& places);

}  // namespace lysim::testing
