// The CF NetCDF file of the maps, written with the netCDF C library:
// dimensions time (reported years), month (of the series year),
// time_monthly (every month of the reported years, with --maps-monthly), y
// and x; per year the six quantities, their means and deviations over the
// averaged years (on a climatological time), the monthly totals of the
// twelve grid-series components, the monthly values of every year, and the
// per-cell layers of what each cell is.
#include <netcdf.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "base/errors.hpp"
#include "maps/crs.hpp"
#include "maps/map_files.hpp"
#include "maps/variables.hpp"

namespace lysim::maps {
namespace {

// Owns one open netCDF id. A failing library status passed to check becomes an InputError naming
// the path, so callers need no status handling of their own. An id_ of 0 or more means the file is
// still open and the destructor may have to deal with it.
class NcFile {
 public:
  explicit NcFile(std::string path) : path_(std::move(path)) {
    // path_ is set before this call because check puts it in the message. NC_CLOBBER replaces an
    // existing file at the path; NC_NETCDF4 is needed for the chunking and compression set further
    // down.
    check(nc_create(path_.c_str(), NC_CLOBBER | NC_NETCDF4, &id_));
  }
  // A file left open by a stop is abandoned (it is removed). One whose
  // writing failed is left as it is: after a failed write (a full disk) the
  // library's own closing of the file fails too and, in its report of the
  // objects still open, crashes; the process ends soon after, and the map
  // writers told HDF5 not to close the file at its end (write_maps.cpp).
  ~NcFile() {
    // An exception that did not come from check leaves failed_ false, so unwinding aborts the file
    // here. After close, id_ is -1 and nothing is done.
    if (id_ >= 0 && !failed_) nc_abort(id_);
  }
  // A copy would hold the same id, and both destructors would act on it.
  NcFile(const NcFile&) = delete;
  NcFile& operator=(const NcFile&) = delete;

  // Sets failed_ before throwing, so that the destructor already sees it while the stack unwinds.
  // The method is const, which is why failed_ is mutable.
  void check(int status) const {
    if (status == NC_NOERR) return;
    failed_ = true;
    throw InputError("maps: writing " + path_ + " failed: " + nc_strerror(status));
  }
  int id() const { return id_; }
  // Every value on the disk first, so that a full disk is found by a
  // failed flush rather than by the closing (see above).
  void close() {
    check(nc_sync(id_));
    const int id = id_;
    // Given up before nc_close is called: should the closing fail and check throw, the destructor
    // must not touch an id that was already handed back to the library.
    id_ = -1;
    check(nc_close(id));
  }

  // A length of 0 equals NC_UNLIMITED, so a run without reported years gets an unlimited time
  // dimension that holds no records.
  int dim(const char* name, std::size_t n) {
    int d = 0;
    check(nc_def_dim(id_, name, n, &d));
    return d;
  }
  // Empty dims define a scalar variable, as used for crs and climatology_time.
  int var(const char* name, nc_type type, std::vector<int> dims) {
    int v = 0;
    check(nc_def_var(id_, name, type, static_cast<int>(dims.size()), dims.data(), &v));
    return v;
  }
  void text(int var, const char* name, const std::string& value) {
    check(nc_put_att_text(id_, var, name, value.size(), value.c_str()));
  }
  void number(int var, const char* name, double value) {
    check(nc_put_att_double(id_, var, name, NC_DOUBLE, 1, &value));
  }
  // The library wants _FillValue in the variable's own type and set before data are written: this
  // one is for NC_FLOAT variables, fill_int for NC_INT.
  void fill(int var) { check(nc_put_att_float(id_, var, "_FillValue", NC_FLOAT, 1, &kNoData)); }
  void fill_int(int var) { check(nc_put_att_int(id_, var, "_FillValue", NC_INT, 1, &kNoDataInt)); }
  void ints(int var, const char* name, const std::vector<int>& values) {
    check(nc_put_att_int(id_, var, name, NC_INT, values.size(), values.data()));
  }

 private:
  std::string path_;
  int id_ = -1;
  mutable bool failed_ = false;  // a call failed: the file is not closed
};

// Days from 1 January of year `from` to 1 January of `year`, month `month`
// (proleptic Gregorian calendar).
long long days_from(int from, int year, int month) {
  auto days = [](long long y, int m) {  // days since 1970-01-01 of y-m-01
    // Counts years from March, so that a leap day falls at the end of the year. Traced for
    // 1970-01: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080, and 4 * 146097 + 135080 -
    // 719468 = 0.
    y -= m <= 2;
    // Integer division rounds towards zero, so a negative year is shifted by 399 to round down: y
    // = -1 gives era -1 and yoe 399, which keeps yoe within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Days from 1 March to the first of the month: March gives 0, April 155 / 5 = 31, May 308 / 5
    // = 61. No day of the month is added, since the date is the first.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  };
  // Both terms count from 1970, which cancels out: from 2000 to January 2001 gives 366, as 2000 is
  // a leap year.
  return days(year, month) - days(from, 1);
}

// Days of `first_year`-01-01 to 1 January of `year`, month `month`, as a
// time coordinate value.
double day_value(int first_year, int year, int month) {
  return static_cast<double>(days_from(first_year, year, month));
}

}  // namespace

// Works in two phases. All dimensions, variables and attributes are defined first and their ids
// kept; after nc_enddef the coordinates and then the values are written through those ids. An
// optional part needs the same condition in both phases, because its ids stay -1 or its list stays
// empty when it is left out. Any exception on the way unwinds f, whose destructor decides what
// happens to the open file.
void write_netcdf(const std::string& path, const MapCollector& c, const MapInfo& info) {
  const MapGrid& g = c.grid();
  // Clamped because the count is cast to an unsigned size below, where a negative number would
  // become a huge dimension.
  const int years = std::max(c.years(), 0);
  const bool series = c.has_series() && years > 0;
  const bool monthly = c.has_monthly() && years > 0;
  const bool crs = !info.crs.empty();
  // The time units need a reference date even when there is no first reported year to ask for;
  // 1900 then merely fills that place.
  const int first_year = years > 0 ? c.climate_year(1) : 1900;
  const std::string time_units = "days since " + std::to_string(first_year) + "-01-01 00:00:00";

  NcFile f(path);
  const int id = f.id();
  const int d_time = f.dim("time", static_cast<std::size_t>(years));
  const int d_month = series ? f.dim("month", 12) : -1;
  const int d_monthly = monthly ? f.dim("time_monthly", 12 * static_cast<std::size_t>(years)) : -1;
  const int d_y = f.dim("y", static_cast<std::size_t>(g.rows));
  const int d_x = f.dim("x", static_cast<std::size_t>(g.columns));
  const int d_bounds = f.dim("bounds", 2);

  // Global attributes.
  f.text(NC_GLOBAL, "Conventions", "CF-1.8");
  f.text(NC_GLOBAL, "title",
         "Soil-water balance of 250 m grid cells" +
             (info.station.empty() ? std::string() : ", " + info.station));
  f.text(NC_GLOBAL, "source", info.source);
  f.text(NC_GLOBAL, "comment",
         "Depths of water in kg m-2, which are mm (1 kg m-2 of water is 1 mm). Yearly values "
         "equal those of the annual totals file, the monthly values those of the grid series "
         "files and of the report's monthly sections, before their rounding. Cells absent from "
         "the soil and design file are fill values.");
  if (crs) f.text(NC_GLOBAL, "crs_given", info.crs);
  if (!info.climate_change.empty()) f.text(NC_GLOBAL, "climate_change", info.climate_change);

  // Coordinates: cell centres, with the cells' edges as bounds.
  auto axis = [&](const char* name, int dim, const char* letter, const char* long_name,
                  const char* standard_name) {
    // The ids of the coordinate and of its bounds are both returned, since their values can be
    // written only after the definitions. The bounds variable carries no units of its own: under
    // CF it takes them from its parent.
    const int v = f.var(name, NC_DOUBLE, {dim});
    f.text(v, "units", "m");
    f.text(v, "axis", letter);
    f.text(v, "long_name", long_name);
    // The standard names speak of projection coordinates, which holds only when a coordinate
    // system was given.
    if (crs) f.text(v, "standard_name", standard_name);
    const std::string bounds = std::string(name) + "_bounds";
    f.text(v, "bounds", bounds);
    return std::pair{v, f.var(bounds.c_str(), NC_DOUBLE, {dim, d_bounds})};
  };
  const auto [v_x, v_x_bounds] =
      axis("x", d_x, "X", "x of the cell centre (easting)", "projection_x_coordinate");
  const auto [v_y, v_y_bounds] =
      axis("y", d_y, "Y", "y of the cell centre (northing)", "projection_y_coordinate");
  // Kept apart from time_var because the climatological time shares these attributes but is a
  // scalar without an axis, and has a climatology attribute in place of bounds.
  auto time_attributes = [&](int v, const char* long_name) {
    f.text(v, "units", time_units);
    f.text(v, "calendar", "proleptic_gregorian");
    f.text(v, "standard_name", "time");
    f.text(v, "long_name", long_name);
  };
  auto time_var = [&](const char* name, int dim, const char* long_name) {
    const int v = f.var(name, NC_DOUBLE, {dim});
    time_attributes(v, long_name);
    f.text(v, "axis", "T");
    const std::string bounds = std::string(name) + "_bounds";
    f.text(v, "bounds", bounds);
    return std::pair{v, f.var(bounds.c_str(), NC_DOUBLE, {dim, d_bounds})};
  };
  const auto [v_time, v_time_bounds] =
      time_var("time", d_time, "start of the reported (climate) year");
  int v_month = -1, v_month_bounds = -1;
  if (series)
    std::tie(v_month, v_month_bounds) =
        time_var("month", d_month, "start of the month of the series year");
  int v_monthly = -1, v_monthly_bounds = -1;
  if (monthly)
    std::tie(v_monthly, v_monthly_bounds) =
        time_var("time_monthly", d_monthly, "start of the month of a reported year");
  // The averaged years, as a climatological time: the means and deviations
  // are of yearly sums over those years.
  const int skip = std::min(info.average_skip_years, years);
  // With 10 years and a skip of 3, years 4 to 10 are averaged. A skip of 12 is cut to 10, so no
  // year is left and this is false.
  const bool averaged = years > skip;
  int v_clim = -1, v_clim_bounds = -1;
  if (averaged) {
    v_clim = f.var("climatology_time", NC_DOUBLE, {});
    time_attributes(v_clim, "the averaged years");
    f.text(v_clim, "climatology", "climatology_bounds");
    v_clim_bounds = f.var("climatology_bounds", NC_DOUBLE, {d_bounds});
  }

  // The coordinate system, and latitude and longitude of the cell centres.
  std::string grid_mapping, lat_lon;
  int v_lat = -1, v_lon = -1;
  CfGridMapping m;
  if (crs) {
    m = cf_grid_mapping(info.crs);
    // Only the attributes of this scalar matter; no value is written to it.
    const int v = f.var("crs", NC_INT, {});
    if (!m.grid_mapping_name.empty()) f.text(v, "grid_mapping_name", m.grid_mapping_name);
    for (const auto& [name, value] : m.parameters) f.number(v, name.c_str(), value);
    f.text(v, "crs_wkt", m.wkt2);
    f.text(v, "spatial_ref", m.wkt1);
    f.text(v, "long_name", info.crs);
    // This name and lat_lon stay empty without a coordinate system, and grid_var then leaves out
    // the attributes that would refer to the missing variables.
    grid_mapping = "crs";
    v_lat = f.var("lat", NC_DOUBLE, {d_y, d_x});
    f.text(v_lat, "units", "degrees_north");
    f.text(v_lat, "standard_name", "latitude");
    f.text(v_lat, "long_name", "latitude of the cell centre");
    v_lon = f.var("lon", NC_DOUBLE, {d_y, d_x});
    f.text(v_lon, "units", "degrees_east");
    f.text(v_lon, "standard_name", "longitude");
    f.text(v_lon, "long_name", "longitude of the cell centre");
    lat_lon = "lat lon";
  }

  // Data variables: chunked by grid slice, compressed.
  const std::size_t chunk_y = static_cast<std::size_t>(std::min(g.rows, 512));
  const std::size_t chunk_x = static_cast<std::size_t>(std::min(g.columns, 512));
  auto grid_var = [&](const std::string& name, nc_type type, const std::vector<int>& dims,
                      const std::string& coordinates) {
    const int v = f.var(name.c_str(), type, dims);
    // Leading dimensions such as time get chunk length 1, so writing one slice does not touch the
    // compressed chunks of another.
    std::vector<std::size_t> chunks(dims.size(), 1);
    // The last two entries of dims must be y and x, in that order. The lower bound of 1 is for an
    // empty grid, as a chunk length of 0 is not accepted.
    chunks[dims.size() - 2] = std::max<std::size_t>(chunk_y, 1);
    chunks[dims.size() - 1] = std::max<std::size_t>(chunk_x, 1);
    f.check(nc_def_var_chunking(id, v, NC_CHUNKED, chunks.data()));
    // The arguments after the variable turn on byte shuffling, turn on deflate and set its level
    // to 4.
    f.check(nc_def_var_deflate(id, v, 1, 1, 4));
    if (!coordinates.empty()) f.text(v, "coordinates", coordinates);
    if (!grid_mapping.empty()) f.text(v, "grid_mapping", grid_mapping);
    return v;
  };
  auto data_var = [&](const std::string& name, const std::vector<int>& dims, const VariableInfo& v,
                      const std::string& long_name, const std::string& methods,
                      const std::string& coordinates) {
    const int id_v = grid_var(name, NC_FLOAT, dims, coordinates);
    f.fill(id_v);
    f.text(id_v, "units", "kg m-2");
    f.text(id_v, "long_name", long_name);
    if (*v.standard_name) f.text(id_v, "standard_name", v.standard_name);
    if (!methods.empty()) f.text(id_v, "cell_methods", methods);
    f.text(id_v, "comment", std::string(v.comment) + ", mm of water (1 kg m-2 is 1 mm)");
    return id_v;
  };

  const std::string clim_coordinates =
      std::string("climatology_time") + (lat_lon.empty() ? "" : " " + lat_lon);
  std::vector<int> v_annual, v_mean, v_sd, v_months;
  for (int q = 0; q < kMapQuantities; ++q) {
    const VariableInfo& v = kQuantities[q];
    const std::string base = v.name;
    v_annual.push_back(data_var(base, {d_time, d_y, d_x}, v, std::string("annual ") + v.long_name,
                                "time: sum", lat_lon));
    // Without averaged years (the first year of the averages after the
    // last year) the means and deviations are those of no year.
    const std::string over = averaged ? clim_coordinates : lat_lon;
    v_mean.push_back(data_var(
        base + "_mean", {d_y, d_x}, v, std::string("mean annual ") + v.long_name,
        averaged ? "climatology_time: sum within years climatology_time: mean over years" : "",
        over));
    v_sd.push_back(data_var(base + "_sd", {d_y, d_x}, v,
                            std::string("std. dev. of annual ") + v.long_name,
                            averaged ? "climatology_time: sum within years "
                                       "climatology_time: standard_deviation over years"
                                     : "",
                            over));
    // The monthly quantities are the first ones of kQuantities, so entry k of v_months belongs to
    // quantity k + 1; the writing loop below relies on that.
    if (monthly && q < kMapMonthlyQuantities)
      v_months.push_back(data_var(base + "_monthly", {d_monthly, d_y, d_x}, v,
                                  std::string("monthly ") + v.long_name, "time_monthly: sum",
                                  lat_lon));
  }
  std::vector<int> v_series;
  if (series) {
    for (int k = 0; k < kSeriesComponents; ++k) {
      const VariableInfo& v = kSeries[k];
      v_series.push_back(data_var(std::string("monthly_") + v.name, {d_month, d_y, d_x}, v,
                                  std::string("monthly ") + v.long_name + ", " +
                                      std::to_string(c.climate_year(info.series_year)),
                                  "month: sum", lat_lon));
    }
  }
  // What each cell is.
  std::vector<std::pair<int, CellLayer>> v_layers;
  // A layer is stored together with its variable id because the land classes may be skipped, after
  // which positions in v_layers no longer match layer numbers.
  for (int k = 0; k < kCellLayers; ++k) {
    const auto layer = static_cast<CellLayer>(k);
    if (layer == kLayerLandClass && !c.has_land_classes()) continue;
    const LayerInfo& L = kLayers[k];
    const int v = grid_var(L.name, NC_INT, {d_y, d_x}, lat_lon);
    f.fill_int(v);
    f.text(v, "long_name", L.long_name);
    f.text(v, "comment", L.comment);
    if (*L.flag_meanings) {
      // CF pairs the values with the words of flag_meanings by position, so the two must agree in
      // number and order, and the values must have the variable's integer type.
      f.ints(v, "flag_values",
             layer == kLayerLiner ? std::vector<int>{0, 1} : std::vector<int>{1, 2, 3, 4});
      f.text(v, "flag_meanings", L.flag_meanings);
    } else if (layer == kLayerSubprofiles) {
      f.text(v, "units", "1");
    }
    v_layers.emplace_back(v, layer);
  }
  // Ends the definitions; from here on only values are written.
  f.check(nc_enddef(id));

  // Coordinates.
  const std::size_t columns = static_cast<std::size_t>(g.columns);
  const std::size_t rows = static_cast<std::size_t>(g.rows);
  std::vector<double> xs(columns), ys(rows), xb, yb;
  for (std::size_t i = 0; i < columns; ++i) {
    xs[i] = g.x_of(static_cast<int>(i));
    // With 250 m cells and west = 500000, column 0 has its centre at 500125 and the bounds 500000
    // and 500250.
    xb.push_back(xs[i] - kCellSize / 2);
    xb.push_back(xs[i] + kCellSize / 2);
  }
  for (std::size_t i = 0; i < rows; ++i) {
    ys[i] = g.y_of(static_cast<int>(i));
    // y falls from row to row, so the northern edge comes first and the bounds run the same way as
    // the coordinate.
    yb.push_back(ys[i] + kCellSize / 2);
    yb.push_back(ys[i] - kCellSize / 2);
  }
  f.check(nc_put_var_double(id, v_x, xs.data()));
  f.check(nc_put_var_double(id, v_y, ys.data()));
  if (columns > 0) f.check(nc_put_var_double(id, v_x_bounds, xb.data()));
  if (rows > 0) f.check(nc_put_var_double(id, v_y_bounds, yb.data()));
  auto put_times = [&](int var, int var_bounds, const std::vector<std::array<int, 4>>& spans) {
    std::vector<double> t, tb;
    // A span is start year, start month, end year, end month. The coordinate is the start, and the
    // end is the first day after the period, so neighbouring spans share an edge.
    for (const auto& [y0, m0, y1, m1] : spans) {
      t.push_back(day_value(first_year, y0, m0));
      tb.push_back(day_value(first_year, y0, m0));
      tb.push_back(day_value(first_year, y1, m1));
    }
    if (spans.empty()) return;
    f.check(nc_put_var_double(id, var, t.data()));
    f.check(nc_put_var_double(id, var_bounds, tb.data()));
  };
  std::vector<std::array<int, 4>> year_spans, month_spans;
  for (int y = 1; y <= years; ++y) {
    const int cy = c.climate_year(y);
    year_spans.push_back({cy, 1, cy + 1, 1});
    // December ends on 1 January of the next year. The months are appended year by year, so month
    // mo of year y is at 12 * (y - 1) + mo - 1, the same index the monthly slices use.
    for (int mo = 1; mo <= 12; ++mo)
      month_spans.push_back({cy, mo, mo < 12 ? cy : cy + 1, mo < 12 ? mo + 1 : 1});
  }
  put_times(v_time, v_time_bounds, year_spans);
  if (series) {
    // series_year counts from 1 and must not exceed years: year 3 gives sy = 24 and takes entries
    // 24 to 35 of month_spans.
    const std::size_t sy = static_cast<std::size_t>(info.series_year - 1) * 12;
    put_times(v_month, v_month_bounds,
              {month_spans.begin() + static_cast<std::ptrdiff_t>(sy),
               month_spans.begin() + static_cast<std::ptrdiff_t>(sy + 12)});
  }
  if (monthly) put_times(v_monthly, v_monthly_bounds, month_spans);
  if (averaged) {
    // skip + 1 is the first averaged year. The bounds reach from its 1 January to the 1 January
    // after the last reported year.
    const double start = day_value(first_year, c.climate_year(skip + 1), 1);
    const double bounds[2] = {start, day_value(first_year, c.climate_year(years) + 1, 1)};
    f.check(nc_put_var_double(id, v_clim, &start));
    f.check(nc_put_var_double(id, v_clim_bounds, bounds));
  }
  if (crs && rows > 0 && columns > 0) {
    std::vector<double> lat, lon;
    geographic_centres(m, g, lat, lon);
    f.check(nc_put_var_double(id, v_lat, lat.data()));
    f.check(nc_put_var_double(id, v_lon, lon.data()));
  }

  // Values, one grid slice at a time.
  const std::size_t start2[2] = {0, 0};
  const std::size_t count2[2] = {rows, columns};
  // Writes one slice of rows x columns values, row by row, at a 0-based index of the leading
  // dimension. The stop request is polled before each slice, so a long writing can end between two
  // of them.
  auto put3 = [&](int var, int index, const std::vector<float>& slice) {
    stop_point(info);
    const std::size_t start[3] = {static_cast<std::size_t>(index), 0, 0};
    const std::size_t count[3] = {1, rows, columns};
    f.check(nc_put_vara_float(id, var, start, count, slice.data()));
  };
  // The collector numbers years, quantities and months from 1, while the id lists and file indexes
  // start at 0.
  for (int q = 1; q <= kMapQuantities; ++q) {
    const std::size_t i = static_cast<std::size_t>(q - 1);
    for (int y = 1; y <= years; ++y) put3(v_annual[i], y - 1, c.annual(y, q));
    stop_point(info);
    // data() is taken inside the call itself, so a vector returned by value lives until the
    // library has read it.
    f.check(nc_put_vara_float(id, v_mean[i], start2, count2, c.mean(q).data()));
    f.check(nc_put_vara_float(id, v_sd[i], start2, count2, c.sd(q).data()));
  }
  // The id list is empty when monthly values are not written, so this loop needs no test of its
  // own; the same goes for the series below.
  for (std::size_t k = 0; k < v_months.size(); ++k)
    for (int y = 1; y <= years; ++y)
      for (int mo = 1; mo <= 12; ++mo)
        put3(v_months[k], 12 * (y - 1) + mo - 1, c.monthly(y, mo, static_cast<int>(k) + 1));
  for (std::size_t k = 0; k < v_series.size(); ++k)
    for (int mo = 1; mo <= 12; ++mo)
      put3(v_series[k], mo - 1, c.series(mo, static_cast<int>(k) + 1));
  for (const auto& [v, layer] : v_layers)
    f.check(nc_put_vara_int(id, v, start2, count2, c.layer(layer).data()));
  // Has to be called explicitly: it reports failures by throwing, whereas the destructor would
  // abort a file that is still open.
  f.close();
}

}  // namespace lysim::maps
