// The weather store read back: a station's series and headers, made into
// the text of its three climate files.
#include "climate/store_reader.hpp"

#include <netcdf.h>

#include <cstdint>
#include <stdexcept>

#include "base/errors.hpp"
#include "climate/station_text.hpp"
#include "climate/store_format.hpp"

namespace lysim::climate {
namespace {

// Opens a weather store, checks its layout and turns one station at a time into the text of its
// three files. The constructor verifies the format version and that the number of days matches the
// years, then loads the station identifiers; reading a station relies on those checks. Daily
// values, normals, latitude and titles are then read at the station's index and handed to
// station_texts. This helper turns a netCDF status into an InputError that names the store and the
// step that failed.
void check(int status, const std::string& path, const std::string& what) {
  if (status != NC_NOERR)
    throw InputError("weather store " + path + ": " + what + ": " + nc_strerror(status));
}

int int_attribute(int id, const char* name, const std::string& path) {
  int v = 0;
  check(
      nc_get_att_int(id, NC_GLOBAL, name, &v), path,
      std::string("global attribute ") + name + " (not a weather store written by lysim-climate?)");
  return v;
}

// A fixed-length text without the NUL characters that pad it.
std::string trimmed(const char* p, std::size_t n) {
  // Bounded by n, because a text that fills its whole field has no NUL to stop at.
  std::size_t len = 0;
  while (len < n && p[len] != '\0') ++len;
  return std::string(p, len);
}

}  // namespace

StoreReader::StoreReader(const std::string& path) : path_(path) {
  // Outside the try, since a failed open leaves nothing to close.
  check(nc_open(path.c_str(), NC_NOWRITE, &id_), path, "cannot be opened");
  try {
    // Checked first, because the names and layout read below belong to this format version.
    const int version = int_attribute(id_, store::kFormatAttribute, path);
    if (version != store::kFormatVersion)
      throw InputError("weather store " + path + ": format version " + std::to_string(version) +
                       ", this program reads version " + std::to_string(store::kFormatVersion) +
                       " (write the store again with this lysim-climate)");
    first_year_ = int_attribute(id_, store::kFirstYear, path);
    last_year_ = int_attribute(id_, store::kLastYear, path);
    int dim = 0;
    std::size_t n = 0;
    check(nc_inq_dimid(id_, store::kStationDim, &dim), path, "dimension station");
    check(nc_inq_dimlen(id_, dim, &n), path, "dimension station");
    check(nc_inq_dimid(id_, store::kTimeDim, &dim), path, "dimension time");
    check(nc_inq_dimlen(id_, dim, &days_), path, "dimension time");
    // The years 2001 to 2004 need 3 x 365 + 366 = 1461 days. station_texts walks the daily values
    // by these year lengths without checking the end of the array, so a shorter time dimension
    // must be refused here.
    std::size_t expected = 0;
    for (int y = first_year_; y <= last_year_; ++y)
      expected += static_cast<std::size_t>(days_in_year(y));
    if (expected != days_)
      throw InputError("weather store " + path + ": " + std::to_string(days_) +
                       " days for the years " + std::to_string(first_year_) + "-" +
                       std::to_string(last_year_) + ", which have " + std::to_string(expected));
    std::size_t id_length = 0;
    check(nc_inq_dimid(id_, store::kIdLengthDim, &dim), path, "dimension id_length");
    check(nc_inq_dimlen(id_, dim, &id_length), path, "dimension id_length");
    std::vector<char> ids(n * id_length);
    // With no stations, or identifiers of length zero, there is nothing to read and no buffer to
    // read into.
    if (!ids.empty())
      check(nc_get_var_text(id_, var(store::kStation), ids.data()), path, "station");
    stations_.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
      stations_.push_back(trimmed(ids.data() + i * id_length, id_length));
    for (std::size_t i = 0; i < stations_.size(); ++i) index_.emplace(stations_[i], i);
    // A station is read once: no chunk is kept in a cache.
    for (const char* v : {store::kPrecipitation, store::kTemperature, store::kSolar})
      check(nc_set_var_chunk_cache(id_, var(v), 0, 0, 0.0f), path, v);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the file is closed
    // here.
    nc_close(id_);
    throw;
  }
}

StoreReader::~StoreReader() {
  if (id_ >= 0) nc_close(id_);
}

int StoreReader::var(const char* name) const {
  int v = 0;
  // A missing variable throws here, so callers can pass the result straight to a read.
  check(nc_inq_varid(id_, name, &v), path_, std::string("variable ") + name);
  return v;
}

std::optional<std::size_t> StoreReader::find(std::string_view station) const {
  const auto it = index_.find(std::string(station));
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

std::string StoreReader::title(int v, std::size_t index) const {
  char t[store::kTitleLength];
  const std::size_t start[2] = {index, 0}, count[2] = {1, store::kTitleLength};
  // Asks for exactly 40 characters; a store with a shorter title dimension makes the read fail
  // instead of leaving part of the buffer unset.
  check(nc_get_vara_text(id_, v, start, count, t), path_, "station titles");
  return trimmed(t, store::kTitleLength);
}

StationTexts StoreReader::texts(std::size_t index) const {
  // at throws std::out_of_range for a bad index before anything is read from the file.
  const std::string what = "station " + stations_.at(index);
  std::vector<std::int32_t> precipitation(days_);
  std::vector<std::int16_t> temperature(days_), solar(days_);
  const std::size_t start[2] = {index, 0}, count[2] = {1, days_};
  // The netCDF library does not apply scale_factor, so these are the stored whole numbers, 1234
  // for 12.34 mm, as station_texts expects.
  check(nc_get_vara_int(id_, var(store::kPrecipitation), start, count, precipitation.data()), path_,
        what + ": precipitation");
  // A stored value outside the range of a short makes the call fail with a range error instead of
  // being cut off.
  check(nc_get_vara_short(id_, var(store::kTemperature), start, count, temperature.data()), path_,
        what + ": temperature");
  check(nc_get_vara_short(id_, var(store::kSolar), start, count, solar.data()), path_,
        what + ": solar radiation");

  StationSeries s;
  s.first_year = first_year_;
  // Both end years count: 2001 to 2004 is four years.
  s.years = last_year_ - first_year_ + 1;
  // The series only views these vectors, so they must live until station_texts has returned.
  s.precipitation = precipitation;
  s.temperature = temperature;
  s.solar = solar;
  // netCDF fills ints while the series holds 64-bit values, so each set of normals passes through
  // this buffer and is copied before the next read reuses it.
  std::array<int, 12> normals{};
  const std::size_t month_count[2] = {1, 12};
  check(nc_get_vara_int(id_, var(store::kPrecipitationNormal), start, month_count, normals.data()),
        path_, what + ": precipitation normals");
  for (std::size_t m = 0; m < 12; ++m) s.precipitation_normals[m] = normals[m];
  check(nc_get_vara_int(id_, var(store::kTemperatureNormal), start, month_count, normals.data()),
        path_, what + ": temperature normals");
  for (std::size_t m = 0; m < 12; ++m) s.temperature_normals[m] = normals[m];
  int latitude = 0;
  // The variable has one dimension, so only start[0], the station, is used.
  check(nc_get_var1_int(id_, var(store::kStationLatitude), start, &latitude), path_,
        what + ": latitude");
  s.latitude = latitude;
  s.precipitation_title = title(var(store::kPrecipitationTitle), index);
  s.temperature_title = title(var(store::kTemperatureTitle), index);
  s.solar_title = title(var(store::kSolarTitle), index);
  // A value too wide for its field raises logic_error, which would suggest a program error; here
  // the values come from the file, so it becomes an InputError naming store and station.
  try {
    return station_texts(s);
  } catch (const std::logic_error& e) {
    throw InputError("weather store " + path_ + ": " + what + ": " + e.what() +
                     " (the file was not written by lysim-climate, or was changed)");
  }
}

}  // namespace lysim::climate
