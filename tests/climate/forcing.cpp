/*
 * Turns a Forcing description into a netCDF-4 file on disk, and builds the time values and design
 * records that go with it. Dimensions, variables and attributes are all defined first, then the
 * coordinates and the data are written. Each netCDF status passes through one check that throws,
 * so a failed call stops the writing at that point.
 */
#include "forcing.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace lysim::testing {
namespace {

void ok(int status) {
  if (status != NC_NOERR) throw std::runtime_error(std::string("netCDF: ") + nc_strerror(status));
}

void text(int id, int var, const char* name, const std::string& v) {
  ok(nc_put_att_text(id, var, name, v.size(), v.c_str()));
}

}  // namespace

void write_forcing(const std::string& path, const Forcing& f) {
  int id = 0;
  ok(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &id));
  text(id, NC_GLOBAL, "Conventions", "CF-1.8");
  int dt = 0, dy = 0, dx = 0;
  ok(nc_def_dim(id, "time", NC_UNLIMITED, &dt));
  const char* yname = f.projected ? "y" : "lat";
  const char* xname = f.projected ? "x" : "lon";
  ok(nc_def_dim(id, yname, f.y.size(), &dy));
  ok(nc_def_dim(id, xname, f.x.size(), &dx));
  int vt = 0, vy = 0, vx = 0;
  ok(nc_def_var(id, "time", NC_DOUBLE, 1, &dt, &vt));
  text(id, vt, "units", f.time_units);
  if (!f.calendar.empty()) text(id, vt, "calendar", f.calendar);
  ok(nc_def_var(id, yname, NC_DOUBLE, 1, &dy, &vy));
  ok(nc_def_var(id, xname, NC_DOUBLE, 1, &dx, &vx));
  if (f.projected) {
    text(id, vy, "standard_name", "projection_y_coordinate");
    text(id, vx, "standard_name", "projection_x_coordinate");
    text(id, vy, "units", "m");
    text(id, vx, "units", "m");
    int vm = 0;
    // A variable with no dimensions, there only to carry the grid mapping attributes; the data
    // variables refer to it by its name, crs.
    ok(nc_def_var(id, "crs", NC_INT, 0, nullptr, &vm));
    text(id, vm, "grid_mapping_name", f.mapping_name);
    for (const auto& [name, v] : f.mapping)
      ok(nc_put_att_double(id, vm, name.c_str(), NC_DOUBLE, 1, &v));
  } else {
    text(id, vy, "units", "degrees_north");
    text(id, vx, "units", "degrees_east");
  }
  std::vector<int> vars;
  const int dims[3] = {dt, dy, dx};
  for (const ForcingVariable& v : f.variables) {
    int var = 0;
    ok(nc_def_var(id, v.name.c_str(), v.type, 3, dims, &var));
    if (!v.units.empty()) text(id, var, "units", v.units);
    if (v.scale != 1) ok(nc_put_att_double(id, var, "scale_factor", NC_DOUBLE, 1, &v.scale));
    if (v.offset != 0) ok(nc_put_att_double(id, var, "add_offset", NC_DOUBLE, 1, &v.offset));
    // The fill value takes the variable's own type, as netCDF requires, while scale and offset
    // stay doubles.
    if (v.fill) ok(nc_put_att_double(id, var, "_FillValue", v.type, 1, &v.fill_value));
    if (f.projected) text(id, var, "grid_mapping", "crs");
    vars.push_back(var);
  }
  ok(nc_enddef(id));
  if (!f.time.empty()) {
    // The time dimension is unlimited and still has length 0 here, so the count must be given: a
    // whole-variable write would store nothing.
    const std::size_t start = 0, count = f.time.size();
    ok(nc_put_vara_double(id, vt, &start, &count, f.time.data()));
  }
  ok(nc_put_var_double(id, vy, f.y.data()));
  ok(nc_put_var_double(id, vx, f.x.data()));
  const std::size_t nt = f.time.size(), ny = f.y.size(), nx = f.x.size();
  for (std::size_t i = 0; i < vars.size(); ++i) {
    // One flat block in row-major order, the last dimension fastest: with ny = 2 and nx = 3, t =
    // 1, y = 0, x = 2 lands at (1 * 2 + 0) * 3 + 2 = 8. The library converts the doubles to the
    // variable's type but does not apply scale_factor or add_offset, so the values must come
    // already packed.
    std::vector<double> data(nt * ny * nx);
    for (std::size_t t = 0; t < nt; ++t)
      for (std::size_t y = 0; y < ny; ++y)
        for (std::size_t x = 0; x < nx; ++x)
          data[(t * ny + y) * nx + x] = f.variables[i].value(t, y, x);
    const std::size_t start[3] = {0, 0, 0}, count[3] = {nt, ny, nx};
    if (nt > 0) ok(nc_put_vara_double(id, vars[i], start, count, data.data()));
  }
  ok(nc_close(id));
}

// Counts from first: daily(3, 2) gives 3.5 and 4.5.
std::vector<double> daily(std::size_t first, std::size_t n) {
  std::vector<double> t(n);
  for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<double>(first + i) + 0.5;
  return t;
}

std::string design_text(const std::vector<std::pair<double, double>>& places) {
  std::string s;
  char line[256];
  for (std::size_t i = 0; i < places.size(); ++i) {
    const auto [x, y] = places[i];
    // Metres with one decimal, degrees with four.
    std::snprintf(line, sizeof line, "%10zu%10.*f%10.*f%80s%10d\n", i + 1,
                  std::abs(x) >= 1e4 ? 1 : 4, x, std::abs(y) >= 1e4 ? 1 : 4, y, "", 1);
    s += line;
  }
  return s;
}

}  // namespace lysim::testing
