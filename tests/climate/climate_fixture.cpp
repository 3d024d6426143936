/*
 * Supplies the conversion tests with a synthetic grid whose value at a day, row and column comes
 * from a formula, and with the station texts that grid must lead to. The same formulas feed
 * base_forcing, which a conversion reads back from a file, and expected_texts, which works out the
 * whole years without that file. Conversion::run writes the inputs and calls climate_main in the
 * test's own process, so the exit status and messages come back as plain values.
 */
#include "climate_fixture.hpp"

#include <cmath>
#include <sstream>

#include "climate/climate_cli.hpp"

namespace lysim::testing {

double base_precipitation(std::size_t t, std::size_t y, std::size_t x) {
  return static_cast<double>((t * 7 + y * 3 + x) % 23) * 0.37;
}
double base_temperature(std::size_t t, std::size_t y, std::size_t x) {
  return (static_cast<double>(t % 61) - 30.0 + static_cast<double>(y * 4 + x)) * 10.0;
}
double base_solar(std::size_t t, std::size_t y, std::size_t x) {
  return 100.0 + static_cast<double>(t % 30) + 10.0 * static_cast<double>(y) +
         static_cast<double>(x);
}

Forcing base_forcing() {
  Forcing f;
  f.y = {47.62, 47.60, 47.58};
  f.x = {-122.30, -122.28, -122.26, -122.24};
  f.time_units = "days since 1999-12-30 00:00:00";
  f.time = daily(0, kBaseDays);
  f.variables = {
      {.name = "pr", .units = "mm/day", .type = NC_FLOAT, .value = base_precipitation},
      {.name = "tas",
       .units = "K",
       .type = NC_SHORT,
       .scale = 0.01,
       .offset = 273.15,
       .value = base_temperature},
      {.name = "rsds", .units = "W m-2", .type = NC_FLOAT, .value = base_solar},
  };
  return f;
}

std::vector<std::pair<double, double>> base_cells() {
  return {{-122.295, 47.615}, {-122.275, 47.615}, {-122.296, 47.612}, {-122.245, 47.575}};
}

climate::StationTexts expected_texts(std::size_t y, std::size_t x) {
  std::vector<std::int32_t> p;
  std::vector<std::int16_t> t, r;
  // 2000-01-01 is day index 2.
  for (std::size_t d = 2; d < 2 + 366 + 365; ++d) {
    // The values as written to the file (float for precipitation and solar
    // radiation), then converted: mm, deg C, MJ/m2.
    const double pv = static_cast<double>(static_cast<float>(base_precipitation(d, y, x)));
    // Hundredths of a mm: day 2 of cell (0, 0) is 14 * 0.37 = 5.18 mm, so 518.
    p.push_back(static_cast<std::int32_t>(std::llround(pv * 100)));
    // Packed hundredths of a degree become tenths; the offset of 273.15 K is 0 deg C, so nothing
    // is added.
    t.push_back(static_cast<std::int16_t>(std::llround(base_temperature(d, y, x) / 10)));
    const double rv = static_cast<double>(static_cast<float>(base_solar(d, y, x)));
    // A mean of 1 W m-2 over 86400 s is 0.0864 MJ/m2, kept in tenths: 102 W m-2 gives 88.128, so
    // 88.
    r.push_back(static_cast<std::int16_t>(std::llround(rv * 0.0864 * 10)));
  }
  climate::StationSeries s;
  s.first_year = 2000;
  s.years = 2;
  s.precipitation = p;
  s.temperature = t;
  s.solar = r;
  const double lat = std::vector<double>{47.62, 47.60, 47.58}[y];
  const double lon = 122.30 - 0.02 * static_cast<double>(x);
  char title[64];
  std::snprintf(title, sizeof title, "GRID CELL y%zu x%zu %.3fN %.3fW", y, x, lat, lon);
  s.precipitation_title = s.temperature_title = s.solar_title = title;
  s.latitude = std::llround(lat * 100);
  climate::compute_normals(s);
  return climate::station_texts(s);
}

int run_climate(const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::vector<const char*> argv{"lysim-climate"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream o, e;
  const int status = climate::climate_main(static_cast<int>(argv.size()), argv.data(), o, e);
  out = o.str();
  err = e.str();
  return status;
}

// With `write` false the files on disk stay as the test left them, such as a design file it has
// edited.
int Conversion::run(bool write) {
  if (write) {
    write_forcing(forcing_path(), forcing);
    dir.write("DESIGN.DAT", design_text(cells));
  }
  std::vector<std::string> args{"--design",        dir.file("DESIGN.DAT"),
                                "--crs",           crs,
                                "--precipitation", forcing_path() + ":pr",
                                "--temperature",   forcing_path() + ":tas",
                                "--solar",         solar.empty() ? forcing_path() + ":rsds" : solar,
                                "--output",        output()};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_climate(args, out, err);
}

}  // namespace lysim::testing
