// Grids on a run's lattice as a CF NetCDF file, with the netCDF C library.
#include "stats/grid_netcdf.hpp"

#include <netcdf.h>

#include <algorithm>
#include <cstdio>

#include "base/errors.hpp"
#include "maps/collector.hpp"
#include "maps/crs.hpp"
#include "state/grid.hpp"
#include "stats/output_files.hpp"

namespace lysim::stats {
namespace {

// Days from 1 January 1970 to 1 January of `year` (proleptic Gregorian).
long long days_to(long long year) {
  // Counting years from March puts the leap day at the end of a year. 1 January then belongs to
  // the year that began the March before, hence the minus 1.
  const long long y = year - 1;  // before 1 March of `year`: the era of the year before
  // Rounds down for negative years as well, where plain integer division would round towards zero
  // and make `yoe` negative.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // For 1970, y is 1969, era 4 and yoe 369, so doe is 134685 + 92 - 3 + 306 = 135080. Adding 4 *
  // 146097 = 584388 gives 719468, and the return line takes that off to reach 0.
  const long long doe =
      yoe * 365 + yoe / 4 - yoe / 100 + 306;  // 1 January is day 306 of March-based years
  return era * 146097 + doe - 719468;
}

}  // namespace

// Works in the two phases of the netCDF library: first all dimensions, variables and attributes
// are defined, then nc_enddef closes the definitions and the values are written. A new variable
// needs a part in both. Each library status goes through `check`.
void write_grid_netcdf(const std::string& path, const GridFile& file) {
  const maps::MapGrid& g = file.grid;
  NetcdfOutput out(path);
  const int nc = out.id();
  auto check = [&](int status) { out.check(status); };
  // An empty value leaves the attribute out altogether, so callers can pass optional texts such as
  // standard_name or comment without a test.
  auto text = [&](int v, const char* name, const std::string& value) {
    if (!value.empty()) check(nc_put_att_text(nc, v, name, value.size(), value.c_str()));
  };
  auto define = [&](const std::string& name, nc_type type, std::vector<int> dims) {
    int v = 0;
    check(nc_def_var(nc, name.c_str(), type, static_cast<int>(dims.size()), dims.data(), &v));
    return v;
  };
  auto dim = [&](const char* name, std::size_t n) {
    int d = 0;
    check(nc_def_dim(nc, name, n, &d));
    return d;
  };
  // The time axis exists only if some variable uses it; a file of means alone has just the
  // dimensions y, x and bounds.
  const bool timed = std::any_of(file.variables.begin(), file.variables.end(),
                                 [](const GridVariable& v) { return v.per_year; });
  const int d_time = timed ? dim("time", file.years.size()) : -1;
  const int d_y = dim("y", static_cast<std::size_t>(g.rows));
  const int d_x = dim("x", static_cast<std::size_t>(g.columns));
  const int d_bounds = dim("bounds", 2);
  text(NC_GLOBAL, "Conventions", "CF-1.8");
  text(NC_GLOBAL, "title", file.title);
  text(NC_GLOBAL, "source", file.source);
  text(NC_GLOBAL, "comment", file.comment);

  const bool crs = !file.crs.empty();
  // Defines a coordinate variable together with its bounds variable and returns both ids for the
  // data phase. The projection standard names are given only with a coordinate system, since
  // without one nothing says that x and y are projected coordinates.
  auto axis = [&](const char* name, int d, const char* letter, const char* long_name,
                  const char* standard_name) {
    const int v = define(name, NC_DOUBLE, {d});
    text(v, "units", "m");
    text(v, "axis", letter);
    text(v, "long_name", long_name);
    if (crs) text(v, "standard_name", standard_name);
    text(v, "bounds", std::string(name) + "_bounds");
    return std::pair{v, define(std::string(name) + "_bounds", NC_DOUBLE, {d, d_bounds})};
  };
  const auto [v_x, v_xb] =
      axis("x", d_x, "X", "x of the cell centre (easting)", "projection_x_coordinate");
  const auto [v_y, v_yb] =
      axis("y", d_y, "Y", "y of the cell centre (northing)", "projection_y_coordinate");
  int v_time = -1, v_time_bounds = -1;
  // The time axis counts days from 1 January of the first reported year. The fallback just keeps
  // front() from being called on an empty list.
  const int first = file.years.empty() ? 1970 : file.years.front();
  if (timed) {
    v_time = define("time", NC_DOUBLE, {d_time});
    text(v_time, "units", "days since " + std::to_string(first) + "-01-01 00:00:00");
    text(v_time, "calendar", "proleptic_gregorian");
    text(v_time, "standard_name", "time");
    text(v_time, "long_name", "start of the reported (climate) year");
    text(v_time, "axis", "T");
    text(v_time, "bounds", "time_bounds");
    v_time_bounds = define("time_bounds", NC_DOUBLE, {d_time, d_bounds});
  }
  maps::CfGridMapping m;
  int v_lat = -1, v_lon = -1;
  std::string coordinates;
  if (crs) {
    m = maps::cf_grid_mapping(file.crs);
    // A scalar without dimensions that exists to carry the attributes of the projection. The grids
    // refer to it by name through grid_mapping, and no value is written to it.
    const int v = define("crs", NC_INT, {});
    text(v, "grid_mapping_name", m.grid_mapping_name);
    for (const auto& [name, value] : m.parameters)
      check(nc_put_att_double(nc, v, name.c_str(), NC_DOUBLE, 1, &value));
    text(v, "crs_wkt", m.wkt2);
    text(v, "spatial_ref", m.wkt1);
    // Latitude and longitude each need both dimensions, because on a projected lattice they can
    // change along a row as well as along a column.
    v_lat = define("lat", NC_DOUBLE, {d_y, d_x});
    text(v_lat, "units", "degrees_north");
    text(v_lat, "standard_name", "latitude");
    text(v_lat, "long_name", "latitude of the cell centre");
    v_lon = define("lon", NC_DOUBLE, {d_y, d_x});
    text(v_lon, "units", "degrees_east");
    text(v_lon, "standard_name", "longitude");
    text(v_lon, "long_name", "longitude of the cell centre");
    coordinates = "lat lon";
  }
  const std::size_t rows = static_cast<std::size_t>(g.rows);
  const std::size_t columns = static_cast<std::size_t>(g.columns);
  // Defines a grid with the settings that floats and integer layers share. Time is put in front of
  // y and x, which fits the slices: row by row, one year at a time.
  auto grid_var = [&](const std::string& name, nc_type type, bool per_year) {
    std::vector<int> dims{d_y, d_x};
    if (per_year) dims.insert(dims.begin(), d_time);
    const int v = define(name, type, dims);
    // One year per chunk, and at most 512 by 512 places: a lattice of 700 rows and 300 columns
    // gets chunks of 512 x 300. The lower bound of 1 is there because the library refuses a chunk
    // length of 0.
    std::vector<std::size_t> chunks(dims.size(), 1);
    chunks[dims.size() - 2] = std::max<std::size_t>(std::min<std::size_t>(rows, 512), 1);
    chunks[dims.size() - 1] = std::max<std::size_t>(std::min<std::size_t>(columns, 512), 1);
    check(nc_def_var_chunking(nc, v, NC_CHUNKED, chunks.data()));
    // Shuffle on, deflate on, level 4. Compression works on chunks, so the variable must be stored
    // in chunks.
    check(nc_def_var_deflate(nc, v, 1, 1, 4));
    text(v, "coordinates", coordinates);
    if (crs) text(v, "grid_mapping", "crs");
    return v;
  };
  // Ids in the order of `file.variables` and `file.layers`; the data phase pairs them again by
  // position.
  std::vector<int> v_vars, v_layers;
  for (const GridVariable& gv : file.variables) {
    const int v = grid_var(gv.name, NC_FLOAT, gv.per_year);
    // The fill value must have the type of its variable and be set before values are written, so
    // that readers treat places without a cell as missing.
    check(nc_put_att_float(nc, v, "_FillValue", NC_FLOAT, 1, &maps::kNoData));
    text(v, "units", gv.units);
    text(v, "long_name", gv.long_name);
    text(v, "standard_name", gv.standard_name);
    text(v, "comment", gv.comment);
    v_vars.push_back(v);
  }
  for (const GridLayer& l : file.layers) {
    const int v = grid_var(l.name, NC_INT, false);
    check(nc_put_att_int(nc, v, "_FillValue", NC_INT, 1, &maps::kNoDataInt));
    text(v, "long_name", l.long_name);
    text(v, "comment", l.comment);
    v_layers.push_back(v);
  }
  check(nc_enddef(nc));

  std::vector<double> xs, ys, xb, yb;
  for (std::size_t i = 0; i < columns; ++i) {
    xs.push_back(g.x_of(static_cast<int>(i)));
    xb.push_back(xs.back() - kCellSize / 2);
    xb.push_back(xs.back() + kCellSize / 2);
  }
  for (std::size_t i = 0; i < rows; ++i) {
    // Rows run from north to south, so each pair of bounds gives the northern edge first and
    // follows the direction of the axis. For x the western edge comes first.
    ys.push_back(g.y_of(static_cast<int>(i)));
    yb.push_back(ys.back() + kCellSize / 2);
    yb.push_back(ys.back() - kCellSize / 2);
  }
  check(nc_put_var_double(nc, v_x, xs.data()));
  check(nc_put_var_double(nc, v_xb, xb.data()));
  check(nc_put_var_double(nc, v_y, ys.data()));
  check(nc_put_var_double(nc, v_yb, yb.data()));
  if (timed && !file.years.empty()) {
    std::vector<double> t, tb;
    // For the years 1991, 1992 and 1993 the starts are 0, 365 and 731, as 1992 has 366 days. Each
    // upper bound is the next 1 January, taken from the calendar and not from the next entry, so
    // gaps in the list do no harm.
    for (int year : file.years) {
      const double start = static_cast<double>(days_to(year) - days_to(first));
      t.push_back(start);
      tb.push_back(start);
      tb.push_back(static_cast<double>(days_to(year + 1) - days_to(first)));
    }
    check(nc_put_var_double(nc, v_time, t.data()));
    check(nc_put_var_double(nc, v_time_bounds, tb.data()));
  }
  if (crs) {
    std::vector<double> lat, lon;
    maps::geographic_centres(m, g, lat, lon);
    check(nc_put_var_double(nc, v_lat, lat.data()));
    check(nc_put_var_double(nc, v_lon, lon.data()));
  }
  for (std::size_t k = 0; k < file.variables.size(); ++k) {
    const GridVariable& gv = file.variables[k];
    const std::size_t slices = gv.per_year ? file.years.size() : 1;
    for (std::size_t i = 0; i < slices; ++i) {
      // Each slice is formed, written and released before the next one. It must hold rows x
      // columns values: the library gets a bare pointer and reads that many.
      const std::vector<float> values = gv.slice(i);
      if (gv.per_year) {
        // Writes year `i` as a block one step deep in time, in the dimension order set by
        // grid_var.
        const std::size_t start[3] = {i, 0, 0}, count[3] = {1, rows, columns};
        check(nc_put_vara_float(nc, v_vars[k], start, count, values.data()));
      } else {
        check(nc_put_var_float(nc, v_vars[k], values.data()));
      }
    }
  }
  for (std::size_t k = 0; k < file.layers.size(); ++k)
    check(nc_put_var_int(nc, v_layers[k], file.layers[k].values.data()));
  out.close();
}

}  // namespace lysim::stats
