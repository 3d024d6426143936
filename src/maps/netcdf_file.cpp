// The CF NetCDF file of the maps, written with the netCDF C library:
// dimensions time (reported years), month (of the series year), y and x;
// per year the six quantities, their means and deviations over the averaged
// years, and the monthly totals of the twelve grid-series components.
#include <netcdf.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "base/errors.hpp"
#include "maps/crs.hpp"
#include "maps/map_files.hpp"
#include "maps/variables.hpp"

namespace lysim::maps {
namespace {

class NcFile {
 public:
  explicit NcFile(std::string path) : path_(std::move(path)) {
    check(nc_create(path_.c_str(), NC_CLOBBER | NC_NETCDF4, &id_));
  }
  ~NcFile() {
    if (id_ >= 0) nc_close(id_);
  }
  NcFile(const NcFile&) = delete;
  NcFile& operator=(const NcFile&) = delete;

  void check(int status) const {
    if (status != NC_NOERR)
      throw InputError("maps: writing " + path_ + " failed: " + nc_strerror(status));
  }
  int id() const { return id_; }
  void close() {
    const int id = id_;
    id_ = -1;
    check(nc_close(id));
  }

  int dim(const char* name, std::size_t n) {
    int d = 0;
    check(nc_def_dim(id_, name, n, &d));
    return d;
  }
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
  void fill(int var) { check(nc_put_att_float(id_, var, "_FillValue", NC_FLOAT, 1, &kNoData)); }

 private:
  std::string path_;
  int id_ = -1;
};

// Days from 1 January of year `from` to 1 January of `year`, month `month`
// (proleptic Gregorian calendar).
long long days_from(int from, int year, int month) {
  auto days = [](long long y, int m) {  // days since 1970-01-01 of y-m-01
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  };
  return days(year, month) - days(from, 1);
}

struct DataVar {
  int id;
  const VariableInfo* info;
  const char* what;  // cell_methods or statistics text
};

}  // namespace

void write_netcdf(const std::string& path, const MapCollector& c, const MapInfo& info) {
  const MapGrid& g = c.grid();
  const int years = std::max(c.years(), 0);
  const bool series = c.has_series() && years > 0;
  const int first_year = years > 0 ? c.climate_year(1) : 1900;
  const std::string time_units = "days since " + std::to_string(first_year) + "-01-01 00:00:00";

  NcFile f(path);
  const int id = f.id();
  const int d_time = f.dim("time", static_cast<std::size_t>(years));
  const int d_month = series ? f.dim("month", 12) : -1;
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
         "Depths in mm of water (1 mm is 1 kg m-2). Yearly values equal those of the annual "
         "totals file, the monthly values those of the grid series files, before their "
         "rounding. Cells absent from the soil and design file are fill values.");
  if (!info.crs.empty()) f.text(NC_GLOBAL, "crs_given", info.crs);

  // Coordinates.
  const int v_x = f.var("x", NC_DOUBLE, {d_x});
  f.text(v_x, "units", "m");
  f.text(v_x, "axis", "X");
  f.text(v_x, "long_name", "x coordinate of the cell centre (easting)");
  if (!info.crs.empty()) f.text(v_x, "standard_name", "projection_x_coordinate");
  const int v_y = f.var("y", NC_DOUBLE, {d_y});
  f.text(v_y, "units", "m");
  f.text(v_y, "axis", "Y");
  f.text(v_y, "long_name", "y coordinate of the cell centre (northing)");
  if (!info.crs.empty()) f.text(v_y, "standard_name", "projection_y_coordinate");
  auto time_var = [&](const char* name, int dim, const char* bounds, const char* long_name) {
    const int v = f.var(name, NC_DOUBLE, {dim});
    f.text(v, "units", time_units);
    f.text(v, "calendar", "proleptic_gregorian");
    f.text(v, "standard_name", "time");
    f.text(v, "long_name", long_name);
    f.text(v, "axis", "T");
    f.text(v, "bounds", bounds);
    return std::pair{v, f.var(bounds, NC_DOUBLE, {dim, d_bounds})};
  };
  const auto [v_time, v_time_bounds] =
      time_var("time", d_time, "time_bounds", "start of the reported year (climate year)");
  int v_month = -1, v_month_bounds = -1;
  if (series)
    std::tie(v_month, v_month_bounds) =
        time_var("month", d_month, "month_bounds", "start of the month of the series year");

  // The coordinate system.
  std::string grid_mapping;
  if (!info.crs.empty()) {
    const CfGridMapping m = cf_grid_mapping(info.crs);
    const int v = f.var("crs", NC_INT, {});
    if (!m.grid_mapping_name.empty()) f.text(v, "grid_mapping_name", m.grid_mapping_name);
    for (const auto& [name, value] : m.parameters) f.number(v, name.c_str(), value);
    f.text(v, "crs_wkt", m.wkt2);
    f.text(v, "spatial_ref", m.wkt1);
    f.text(v, "long_name", info.crs);
    grid_mapping = "crs";
  }

  // Data variables: float, chunked by grid slice, compressed.
  const std::size_t chunk_y = static_cast<std::size_t>(std::min(g.rows, 512));
  const std::size_t chunk_x = static_cast<std::size_t>(std::min(g.columns, 512));
  auto data_var = [&](const std::string& name, std::vector<int> dims, const VariableInfo& v,
                      const std::string& long_name, const std::string& methods) {
    const int id_v = f.var(name.c_str(), NC_FLOAT, dims);
    std::vector<std::size_t> chunks(dims.size(), 1);
    chunks[dims.size() - 2] = std::max<std::size_t>(chunk_y, 1);
    chunks[dims.size() - 1] = std::max<std::size_t>(chunk_x, 1);
    f.check(nc_def_var_chunking(id, id_v, NC_CHUNKED, chunks.data()));
    f.check(nc_def_var_deflate(id, id_v, 1, 1, 4));
    f.fill(id_v);
    f.text(id_v, "units", "mm");
    f.text(id_v, "long_name", long_name);
    if (*v.standard_name) f.text(id_v, "standard_name", v.standard_name);
    if (!methods.empty()) f.text(id_v, "cell_methods", methods);
    if (*v.cf_amount)
      f.text(id_v, "comment",
             std::string("as an amount in kg m-2 its CF standard name is ") + v.cf_amount);
    if (!grid_mapping.empty()) f.text(id_v, "grid_mapping", grid_mapping);
    return id_v;
  };

  const int skip = std::min(info.average_skip_years, years);
  std::string averaged =
      "reported years " + std::to_string(skip + 1) + " to " + std::to_string(years);
  if (years > skip)
    averaged += " (" + std::to_string(c.climate_year(skip + 1)) + "-" +
                std::to_string(c.climate_year(years)) + ")";
  std::vector<int> v_annual, v_mean, v_sd;
  for (int q = 0; q < kMapQuantities; ++q) {
    const VariableInfo& v = kQuantities[q];
    const std::string base = v.name;
    v_annual.push_back(
        data_var(base, {d_time, d_y, d_x}, v, std::string("annual ") + v.long_name, "time: sum"));
    const int m = data_var(base + "_mean", {d_y, d_x}, v,
                           std::string("mean annual ") + v.long_name + " over " + averaged,
                           "time: sum within years time: mean over years");
    const int s =
        data_var(base + "_sd", {d_y, d_x}, v,
                 std::string("standard deviation of annual ") + v.long_name + " over " + averaged,
                 "time: sum within years time: standard_deviation over years");
    v_mean.push_back(m);
    v_sd.push_back(s);
  }
  std::vector<int> v_series;
  if (series) {
    for (int k = 0; k < kSeriesComponents; ++k) {
      const VariableInfo& v = kSeries[k];
      v_series.push_back(data_var(std::string("monthly_") + v.name, {d_month, d_y, d_x}, v,
                                  std::string("monthly ") + v.long_name + " of the series year " +
                                      std::to_string(c.climate_year(info.series_year)) +
                                      " (grid series file " + std::to_string(k + 1) + ")",
                                  "time: sum"));
    }
  }
  f.check(nc_enddef(id));

  // Coordinates.
  std::vector<double> xs(static_cast<std::size_t>(g.columns)), ys(static_cast<std::size_t>(g.rows));
  for (int i = 0; i < g.columns; ++i) xs[static_cast<std::size_t>(i)] = g.x_of(i);
  for (int i = 0; i < g.rows; ++i) ys[static_cast<std::size_t>(i)] = g.y_of(i);
  f.check(nc_put_var_double(id, v_x, xs.data()));
  f.check(nc_put_var_double(id, v_y, ys.data()));
  std::vector<double> t, tb;
  for (int y = 1; y <= years; ++y) {
    const int cy = c.climate_year(y);
    t.push_back(static_cast<double>(days_from(first_year, cy, 1)));
    tb.push_back(static_cast<double>(days_from(first_year, cy, 1)));
    tb.push_back(static_cast<double>(days_from(first_year, cy + 1, 1)));
  }
  if (years > 0) {
    f.check(nc_put_var_double(id, v_time, t.data()));
    f.check(nc_put_var_double(id, v_time_bounds, tb.data()));
  }
  if (series) {
    const int sy = c.climate_year(info.series_year);
    std::vector<double> mt, mb;
    for (int m = 1; m <= 12; ++m) {
      mt.push_back(static_cast<double>(days_from(first_year, sy, m)));
      mb.push_back(static_cast<double>(days_from(first_year, sy, m)));
      mb.push_back(static_cast<double>(m < 12 ? days_from(first_year, sy, m + 1)
                                              : days_from(first_year, sy + 1, 1)));
    }
    f.check(nc_put_var_double(id, v_month, mt.data()));
    f.check(nc_put_var_double(id, v_month_bounds, mb.data()));
  }

  // Values, one grid slice at a time.
  const std::size_t start2[2] = {0, 0};
  const std::size_t count2[2] = {static_cast<std::size_t>(g.rows),
                                 static_cast<std::size_t>(g.columns)};
  auto put3 = [&](int var, int index, const std::vector<float>& slice) {
    const std::size_t start[3] = {static_cast<std::size_t>(index), 0, 0};
    const std::size_t count[3] = {1, count2[0], count2[1]};
    f.check(nc_put_vara_float(id, var, start, count, slice.data()));
  };
  for (int q = 1; q <= kMapQuantities; ++q) {
    const std::size_t i = static_cast<std::size_t>(q - 1);
    for (int y = 1; y <= years; ++y) put3(v_annual[i], y - 1, c.annual(y, q));
    f.check(nc_put_vara_float(id, v_mean[i], start2, count2, c.mean(q).data()));
    f.check(nc_put_vara_float(id, v_sd[i], start2, count2, c.sd(q).data()));
  }
  for (std::size_t k = 0; k < v_series.size(); ++k)
    for (int m = 1; m <= 12; ++m) put3(v_series[k], m - 1, c.series(m, static_cast<int>(k) + 1));
  f.close();
}

}  // namespace lysim::maps
