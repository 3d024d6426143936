// The weather store written with the netCDF library.
#include "climate/store_writer.hpp"

#include <netcdf.h>

#include <algorithm>

#include "base/errors.hpp"
#include "climate/station_text.hpp"
#include "climate/store_format.hpp"

namespace lysim::climate {
namespace {

// Deflate level of the series, with the shuffle filter: on the benchmark's
// 62,500 stations of 10 years level 5 makes the store 7 % smaller and the
// conversion 20 % slower.
constexpr int kDeflateLevel = 1;
// Upper bound on the stations write() hands to netCDF in one call. With 3652 days a full call
// carries 256 * 3652 = 934,912 values of a series, about 3.7 MB as 32-bit integers.
constexpr std::size_t kStationsPerCall = 256;

}  // namespace

// Turns a netCDF status into an InputError that names the store, the part being written and the
// library's own reason. The constructor, write() and close() pass their netCDF results through
// here, so the first failing call ends the operation.
void StoreWriter::check(int status, const std::string& what) const {
  if (status != NC_NOERR)
    throw InputError("weather store " + path_ + ": writing " + what +
                     " failed: " + nc_strerror(status));
}

// Does all the defining before any data: file, global attributes, dimensions, variables, then
// nc_enddef, then the values that are known per station. The series and normals are only defined
// here; their variable ids stay in members for write() to fill in later.
StoreWriter::StoreWriter(const std::string& path, int first_year, int last_year,
                         std::span<const StoreStation> stations,
                         const std::vector<std::pair<std::string, std::string>>& attributes)
    : path_(path) {
  // Both years count. With last_year before first_year the loop adds nothing, days_ stays 0, and
  // the later steps that depend on days are skipped.
  for (int y = first_year; y <= last_year; ++y) days_ += static_cast<std::size_t>(days_in_year(y));
  // Must come first, since it sets the id_ that the helpers below use. NC_NETCDF4 is needed for
  // the chunking and deflate settings of the series.
  check(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &id_), "the file");
  const std::size_t n = stations.size();
  // The length is passed explicitly, so the attribute is stored without a terminating NUL.
  auto text = [&](int var, const char* name, const std::string& value) {
    check(nc_put_att_text(id_, var, name, value.size(), value.c_str()), name);
  };
  // netCDF converts the double to `type` as it stores the attribute.
  auto number = [&](int var, const char* name, nc_type type, double value) {
    check(nc_put_att_double(id_, var, name, type, 1, &value), name);
  };
  text(NC_GLOBAL, "Conventions", "CF-1.8");
  text(NC_GLOBAL, "featureType", "timeSeries");
  text(NC_GLOBAL, "title", "lysim weather store: daily weather of stations");
  text(NC_GLOBAL, "comment",
       "Each station is the weather of one grid cell (or one cell of each variable's grid), "
       "as the three climate text files of lysim hold it: values rounded to 0.01 mm of "
       "precipitation (0.1 mm from 100 mm a day), 0.1 degC and 0.1 MJ m-2. "
       "lysim-climate --station-files STATION DIR STORE writes a station's files.");
  // These follow the fixed texts, so a caller's attribute with one of their names, such as title,
  // replaces the fixed one.
  for (const auto& [name, value] : attributes) text(NC_GLOBAL, name.c_str(), value);
  // Written after the caller's attributes, so that none of them can displace the format number or
  // the years.
  const int version = store::kFormatVersion;
  check(nc_put_att_int(id_, NC_GLOBAL, store::kFormatAttribute, NC_INT, 1, &version), "version");
  check(nc_put_att_int(id_, NC_GLOBAL, store::kFirstYear, NC_INT, 1, &first_year), "first year");
  check(nc_put_att_int(id_, NC_GLOBAL, store::kLastYear, NC_INT, 1, &last_year), "last year");

  // Identifiers and titles as character arrays (fixed length): the station
  // variable is read whole when the store is opened.
  std::size_t id_length = 1;
  // The longest identifier sets the width: with y1x1 and y12x34 it is 6. The start value of 1
  // keeps the width above 0 when there are no stations or only empty identifiers, because netCDF
  // takes a dimension length of 0 as NC_UNLIMITED.
  for (const StoreStation& st : stations) id_length = std::max(id_length, st.id.size());
  int d_station = 0, d_time = 0, d_month = 0, d_id = 0, d_title = 0;
  check(nc_def_dim(id_, store::kStationDim, n, &d_station), "dimension station");
  check(nc_def_dim(id_, store::kTimeDim, days_, &d_time), "dimension time");
  check(nc_def_dim(id_, store::kMonthDim, 12, &d_month), "dimension month");
  check(nc_def_dim(id_, store::kIdLengthDim, id_length, &d_id), "dimension id_length");
  check(nc_def_dim(id_, store::kTitleLengthDim, store::kTitleLength, &d_title),
        "dimension title_length");
  // Defines a variable whose rank is the number of dimensions listed, slowest varying first, and
  // returns its id.
  auto var = [&](const char* name, nc_type type, std::initializer_list<int> dims) {
    int v = 0;
    const std::vector<int> d(dims);
    check(nc_def_var(id_, name, type, static_cast<int>(d.size()), d.data(), &v), name);
    return v;
  };
  const int v_station = var(store::kStation, NC_CHAR, {d_station, d_id});
  text(v_station, "_Encoding", "utf-8");
  text(v_station, "long_name", "station: the grid cell, y (row) and x (column) index from 0");
  text(v_station, "cf_role", "timeseries_id");
  const int v_time = var(store::kTime, NC_INT, {d_time});
  text(v_time, "standard_name", "time");
  text(v_time, "units", "days since " + std::to_string(first_year) + "-01-01");
  text(v_time, "calendar", "standard");
  text(v_time, "axis", "T");
  const int v_month = var(store::kMonth, NC_INT, {d_month});
  text(v_month, "long_name", "month of the normals");
  const int v_lat = var(store::kLat, NC_DOUBLE, {d_station});
  text(v_lat, "standard_name", "latitude");
  text(v_lat, "units", "degrees_north");
  text(v_lat, "long_name", "latitude of the centre of the station's grid cell");
  const int v_lon = var(store::kLon, NC_DOUBLE, {d_station});
  text(v_lon, "standard_name", "longitude");
  text(v_lon, "units", "degrees_east");
  text(v_lon, "long_name", "longitude of the centre of the station's grid cell");

  // The series: one chunk per station holding all its days.
  const std::size_t chunk[2] = {1, days_ > 0 ? days_ : 1};
  // Defines one daily series as scaled integers. netCDF stores scale_factor but does not apply it,
  // so write() must be given the integers already scaled: 1234 in precipitation means 12.34 mm,
  // and 215 in temperature means 21.5 degC.
  auto series = [&](const char* name, nc_type type, double scale, const char* units,
                    const char* long_name, const char* method) {
    // Station before time keeps the days of a station together, in the order of the chunk shape
    // and of the arrays write() receives.
    const int v = var(name, type, {d_station, d_time});
    // Chunk shape and compression are set only when the variable has room for values.
    if (n > 0 && days_ > 0) {
      check(nc_def_var_chunking(id_, v, NC_CHUNKED, chunk), name);
      // The two ones switch on the shuffle filter and deflate.
      check(nc_def_var_deflate(id_, v, 1, 1, kDeflateLevel), name);
      // A chunk is written whole, once: a cache of a few chunks.
      check(nc_set_var_chunk_cache(id_, v, 8 * days_ * 4, 8, 0.0f), name);
    }
    number(v, "scale_factor", NC_DOUBLE, scale);
    text(v, "units", units);
    text(v, "long_name", long_name);
    text(v, "cell_methods", method);
    text(v, "coordinates", "lat lon");
    return v;
  };
  // Precipitation takes 32-bit integers: in steps of 0.01 mm a 16-bit one would end at 327.67 mm.
  // Temperature and solar radiation, in steps of 0.1, reach 3276.7 with 16 bits.
  precipitation_ =
      series(store::kPrecipitation, NC_INT, 0.01, "mm", "daily precipitation", "time: sum");
  temperature_ = series(store::kTemperature, NC_SHORT, 0.1, "degC", "daily mean air temperature",
                        "time: mean");
  solar_ = series(store::kSolar, NC_SHORT, 0.1, "MJ m-2", "daily solar radiation", "time: sum");
  // Both normals are in hundredths, so a temperature normal of 10.5 degC is 1050 here, while the
  // daily temperature series would hold 105.
  auto normals = [&](const char* name, const char* units, const char* long_name) {
    const int v = var(name, NC_INT, {d_station, d_month});
    number(v, "scale_factor", NC_DOUBLE, 0.01);
    text(v, "units", units);
    text(v, "long_name", long_name);
    return v;
  };
  precipitation_normal_ = normals(store::kPrecipitationNormal, "mm",
                                  "normal monthly precipitation of the precipitation file's "
                                  "header: the mean of each month's total over the years");
  temperature_normal_ = normals(store::kTemperatureNormal, "degC",
                                "normal monthly temperature of the temperature file's header: "
                                "the mean of the daily means of each month");
  // Kept apart from lat: this is the integer of the solar header in hundredths of a degree, so
  // 5210 stands for 52.1.
  const int v_latitude = var(store::kStationLatitude, NC_INT, {d_station});
  number(v_latitude, "scale_factor", NC_DOUBLE, 0.01);
  text(v_latitude, "units", "degrees_north");
  text(v_latitude, "long_name", "station latitude of the solar radiation file's header");
  const int v_pt = var(store::kPrecipitationTitle, NC_CHAR, {d_station, d_title});
  const int v_tt = var(store::kTemperatureTitle, NC_CHAR, {d_station, d_title});
  const int v_st = var(store::kSolarTitle, NC_CHAR, {d_station, d_title});
  for (int v : {v_pt, v_tt, v_st}) {
    text(v, "long_name", "title line of the file's header");
    text(v, "_Encoding", "utf-8");
  }
  // Ends the definitions; chunking and deflate had to be set before this call.
  check(nc_enddef(id_), "the definitions");

  // Time is the day's offset from 1 January of first_year, the origin in the units attribute, so
  // the first day is 0. Months run from 1 to 12.
  std::vector<int> t(days_), month(12);
  for (std::size_t i = 0; i < days_; ++i) t[i] = static_cast<int>(i);
  for (int m = 0; m < 12; ++m) month[static_cast<std::size_t>(m)] = m + 1;
  if (days_ > 0) check(nc_put_var_int(id_, v_time, t.data()), "time");
  check(nc_put_var_int(id_, v_month, month.data()), "month");
  // Without stations the file is complete at this point: dimensions, variables, time and month.
  if (n == 0) return;
  // Blank-free fixed-length texts, padded with NUL characters.
  auto chars = [&](int v, std::size_t width, auto&& text_of, const char* what) {
    // One block of n rows of `width` bytes, as netCDF expects a two-dimensional character
    // variable.
    std::vector<char> c(n * width, '\0');
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& s = text_of(stations[i]);
      // A text longer than the width is cut to it, and one that fills it has no NUL after it, so a
      // reader must stop at the width as well as at a NUL. Identifiers are never cut, as id_length
      // is their maximum.
      std::copy_n(s.data(), std::min(s.size(), width), c.data() + i * width);
    }
    check(nc_put_var_text(id_, v, c.data()), what);
  };
  chars(
      v_station, id_length, [](const StoreStation& st) -> const std::string& { return st.id; },
      "station");
  chars(
      v_pt, store::kTitleLength,
      [](const StoreStation& st) -> const std::string& { return st.precipitation_title; },
      "titles");
  chars(
      v_tt, store::kTitleLength,
      [](const StoreStation& st) -> const std::string& { return st.temperature_title; }, "titles");
  chars(
      v_st, store::kTitleLength,
      [](const StoreStation& st) -> const std::string& { return st.solar_title; }, "titles");
  std::vector<double> lat(n), lon(n);
  std::vector<int> latitude(n);
  for (std::size_t i = 0; i < n; ++i) {
    lat[i] = stations[i].lat;
    lon[i] = stations[i].lon;
    latitude[i] = static_cast<int>(stations[i].latitude);
  }
  check(nc_put_var_double(id_, v_lat, lat.data()), "lat");
  check(nc_put_var_double(id_, v_lon, lon.data()), "lon");
  check(nc_put_var_int(id_, v_latitude, latitude.data()), "station latitude");
}

// Closes a file that close() has not closed. The status is dropped because a destructor must not
// throw, so a caller that needs to know whether the file is complete has to call close().
StoreWriter::~StoreWriter() {
  if (id_ >= 0) nc_close(id_);
}

// The spans start at the block's first station, while positions in the file count from the store's
// first. With first = 1000 and count = 600 the calls write 256, 256 and 88 stations at 1000, 1256
// and 1512, reading from offsets 0, 256 * days_ and 512 * days_.
void StoreWriter::write(std::size_t first, std::size_t count,
                        std::span<const std::int32_t> precipitation,
                        std::span<const std::int16_t> temperature,
                        std::span<const std::int16_t> solar,
                        std::span<const std::int32_t> precipitation_normals,
                        std::span<const std::int32_t> temperature_normals) {
  if (count == 0) return;
  const std::size_t start[2] = {first, 0};
  // A few hundred stations a call: the library keeps what it allocates for
  // each chunk of a call, and would hold that of thousands at once.
  for (std::size_t done = 0; done < count && days_ > 0; done += kStationsPerCall) {
    const std::size_t at[2] = {first + done, 0};
    // The last call takes what remains. Each call covers all the days, so every chunk it touches
    // is written whole.
    const std::size_t extent[2] = {std::min(kStationsPerCall, count - done), days_};
    const std::size_t from = done * days_;
    check(nc_put_vara_int(id_, precipitation_, at, extent, precipitation.data() + from),
          "precipitation");
    check(nc_put_vara_short(id_, temperature_, at, extent, temperature.data() + from),
          "temperature");
    check(nc_put_vara_short(id_, solar_, at, extent, solar.data() + from), "solar radiation");
  }
  // The normals are 12 values a station and go out in one call for the whole block, even when
  // days_ is 0.
  const std::size_t months[2] = {count, 12};
  check(nc_put_vara_int(id_, precipitation_normal_, start, months, precipitation_normals.data()),
        "precipitation normals");
  check(nc_put_vara_int(id_, temperature_normal_, start, months, temperature_normals.data()),
        "temperature normals");
}

// Forgets the id before testing the result, so that the destructor does not close the same id
// again when the check throws. Every write() has to come before this.
void StoreWriter::close() {
  const int id = id_;
  id_ = -1;
  check(nc_close(id), "the file");
}

}  // namespace lysim::climate
