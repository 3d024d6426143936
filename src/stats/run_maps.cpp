// The maps of a run read back with the netCDF C library.
#include "stats/run_maps.hpp"

#include <netcdf.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/errors.hpp"
#include "state/grid.hpp"

namespace lysim::stats {
namespace {

// Finds the NetCDF maps of a finished run, opens them and serves their values per cell of the run.
// The constructor works in a fixed order: it opens the file, derives the lattice and the years
// from the axes, then finds which lattice places are cells and in what order. That order, kept in
// grid_.index, is shared by what follows: the private slice reader and layer() read whole lattices
// and pick out these places, so their results line up with each other entry by entry. The annual,
// mean and monthly readers only build a variable name and slice number for the slice reader.
constexpr const char* kFile = "lysim_maps.nc";
// Marks lattice places without a value; the number is exact as a float, so a plain comparison
// finds it.
constexpr float kFill = -9999.0f;

// The year of `days` after 1 January of `from` (proleptic Gregorian).
int year_after(int from, double days) {
  // Counts days from a fixed origin in 400-year eras of 146097 days. Years run from March, which
  // puts a leap day at the end of its year; January 2000 therefore counts as month 10 of 1999.
  auto days_from_civil = [](long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
  };
  // Rounds to the nearest whole day first, so a time stored as 365.9999 still counts as 366. From
  // 2012, a leap year, 366 days lead to 1 January 2013.
  long long z = days_from_civil(from, 1, 1) + static_cast<long long>(std::floor(days + 0.5));
  // The way back from day number to year; the shift by 146096 makes the division round down for
  // negative day numbers too.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so they add one to reach the
  // calendar year.
  return static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

int quantity_index(const std::string& name) {
  for (int q = 0; q < kQuantityCount; ++q)
    if (name == kQuantityNames[q]) return q;
  return -1;
}

RunMaps::RunMaps(const std::string& run_dir) {
  namespace fs = std::filesystem;
  // With an error code, these file tests answer false on failure instead of throwing, so the
  // failure ends in one of the InputErrors below.
  std::error_code ec;
  const fs::path dir(run_dir);
  if (!fs::is_directory(dir, ec))
    throw InputError(run_dir + ": no such folder (the run folder, or its maps folder)");
  // A file directly in the folder wins over one in its maps subfolder.
  if (fs::is_regular_file(dir / kFile, ec))
    path_ = (dir / kFile).string();
  else if (fs::is_regular_file(dir / "maps" / kFile, ec))
    path_ = (dir / "maps" / kFile).string();
  else
    throw InputError(run_dir + ": holds no maps (neither " + kFile + " nor maps/" + kFile +
                     "); run lysim with --maps, or name the folder --maps wrote into");
  auto check = [&](int status, const std::string& what) {
    if (status != NC_NOERR)
      throw InputError(path_ + ": " + what + ": " + nc_strerror(status) +
                       " (not the maps of a lysim run?)");
  };
  check(nc_open(path_.c_str(), NC_NOWRITE, &nc_), "cannot be read");

  auto dim = [&](const char* name) {
    int d = 0;
    std::size_t n = 0;
    check(nc_inq_dimid(nc_, name, &d), std::string("dimension ") + name);
    check(nc_inq_dimlen(nc_, d, &n), std::string("dimension ") + name);
    return n;
  };
  auto doubles = [&](const char* name, std::size_t n) {
    std::vector<double> v(n);
    int id = 0;
    check(nc_inq_varid(nc_, name, &id), std::string("variable ") + name);
    // An empty axis is not read; it comes back as an empty vector, which the checks further down
    // turn into their own messages.
    if (n > 0) check(nc_get_var_double(nc_, id, v.data()), std::string("variable ") + name);
    return v;
  };
  const std::vector<double> xs = doubles("x", dim("x")), ys = doubles("y", dim("y"));
  if (xs.empty() || ys.empty()) throw InputError(path_ + ": the maps hold no cell");
  grid_.columns = static_cast<int>(xs.size());
  grid_.rows = static_cast<int>(ys.size());
  // The axes hold cell centres, so the outer edges lie half a cell further out. The first y is
  // taken as the northernmost row.
  grid_.west = xs.front() - kCellSize / 2;
  grid_.north = ys.front() + kCellSize / 2;

  // The climate years: the year of each start of the time axis.
  const std::vector<double> t = doubles("time", dim("time"));
  {
    int id = 0;
    check(nc_inq_varid(nc_, "time", &id), "variable time");
    std::size_t len = 0;
    check(nc_inq_attlen(nc_, id, "units", &len), "units of time");
    std::string units(len, ' ');
    check(nc_get_att_text(nc_, id, "units", units.data()), "units of time");
    int from = 0;
    // The start year comes from the units text: "days since 2012-01-01" gives 2012, and each time
    // value is then counted from there.
    if (std::sscanf(units.c_str(), "days since %d-01-01", &from) != 1)
      throw InputError(path_ + ": time in '" + units + "', not days since 1 January of a year");
    for (double d : t) years_.push_back(year_after(from, d));
  }
  if (years_.empty()) throw InputError(path_ + ": the maps hold no reported year");
  int v = 0;
  // A missing variable is no error here; the flag only decides whether monthly() may be used.
  has_monthly_ = nc_inq_varid(nc_, "precipitation_monthly", &v) == NC_NOERR;

  // The crs variable's WKT, when the run had a coordinate system.
  if (nc_inq_varid(nc_, "crs", &v) == NC_NOERR) {
    std::size_t len = 0;
    if (nc_inq_attlen(nc_, v, "crs_wkt", &len) == NC_NOERR) {
      crs_wkt_.assign(len, ' ');
      check(nc_get_att_text(nc_, v, "crs_wkt", crs_wkt_.data()), "crs_wkt of crs");
    }
  }

  // The cells of the run, in its order: by their records, or (maps of an
  // earlier lysim) the places with values, row by row.
  const std::size_t size = static_cast<std::size_t>(grid_.size());
  std::vector<std::int32_t> record(size, -1);
  if (nc_inq_varid(nc_, "record", &v) == NC_NOERR) {
    check(nc_get_var_int(nc_, v, record.data()), "variable record");
  } else {
    // While grid_.index is still empty, cells_of returns the full lattice, which is what this
    // search needs. Values of fill, 3.1 and 2.0 give the records -1, 1 and 2.
    const std::vector<float> p = cells_of("precipitation", 0);
    std::int32_t n = 0;
    for (std::size_t i = 0; i < size; ++i)
      if (p[i] != kFill) record[i] = ++n;
  }
  std::vector<std::pair<std::int32_t, std::int64_t>> order;
  // Only positive records are cells. Sorting the pairs puts them in record order: records 3, -1, 1
  // at places 0, 1, 2 give index 2, 0 and records 1, 3.
  for (std::size_t i = 0; i < size; ++i)
    if (record[i] > 0) order.emplace_back(record[i], static_cast<std::int64_t>(i));
  std::sort(order.begin(), order.end());
  for (const auto& [r, i] : order) {
    grid_.index.push_back(i);
    records_.push_back(r);
  }
  if (grid_.index.empty()) throw InputError(path_ + ": the maps hold no cell");
  // Must come after grid_.index is filled, because layer() selects by it.
  cell_numbers_ = layer("cell_number").value_or(records_);
}

int RunMaps::year_position(long long year) const {
  for (std::size_t i = 0; i < years_.size(); ++i)
    if (years_[i] == year) return static_cast<int>(i);
  return -1;
}

std::string RunMaps::crs_label() const {
  if (crs_wkt_.empty()) return {};
  OGRSpatialReference s;
  s.importFromWkt(crs_wkt_.c_str());
  const char* a = s.GetAuthorityName(nullptr);
  const char* c = s.GetAuthorityCode(nullptr);
  // The authority form needs both name and code; otherwise the system's own name is used, or an
  // empty text.
  return a && c ? std::string(a) + ":" + c : (s.GetName() ? s.GetName() : "");
}

RunMaps::~RunMaps() {
  if (nc_ >= 0) nc_close(nc_);
}

// A variable of two dimensions is read whole and ignores the index; otherwise the index picks one
// slice along the first dimension. An index beyond the variable makes netCDF report an error,
// thrown as InputError.
std::vector<float> RunMaps::cells_of(const std::string& var, std::size_t index) const {
  int v = 0;
  if (nc_inq_varid(nc_, var.c_str(), &v) != NC_NOERR)
    throw InputError(path_ + ": no variable " + var);
  const std::size_t rows = static_cast<std::size_t>(grid_.rows);
  const std::size_t columns = static_cast<std::size_t>(grid_.columns);
  std::vector<float> slice(rows * columns);
  int dims = 0;
  nc_inq_varndims(nc_, v, &dims);
  const std::size_t start[3] = {index, 0, 0}, count[3] = {1, rows, columns};
  const int status = dims == 2 ? nc_get_var_float(nc_, v, slice.data())
                               : nc_get_vara_float(nc_, v, start, count, slice.data());
  if (status != NC_NOERR)
    throw InputError(path_ + ": variable " + var + ": " + nc_strerror(status));
  if (grid_.index.empty()) return slice;  // while the cells are being found
  std::vector<float> out;
  out.reserve(grid_.index.size());
  for (std::int64_t i : grid_.index) out.push_back(slice[static_cast<std::size_t>(i)]);
  return out;
}

// An absent layer gives nullopt, while one that is present but cannot be read throws.
std::optional<std::vector<std::int32_t>> RunMaps::layer(const std::string& name) const {
  int v = 0;
  if (nc_inq_varid(nc_, name.c_str(), &v) != NC_NOERR) return std::nullopt;
  std::vector<std::int32_t> all(static_cast<std::size_t>(grid_.size()));
  const int status = nc_get_var_int(nc_, v, all.data());
  if (status != NC_NOERR)
    throw InputError(path_ + ": variable " + name + ": " + nc_strerror(status));
  std::vector<std::int32_t> out;
  out.reserve(grid_.index.size());
  for (std::int64_t i : grid_.index) out.push_back(all[static_cast<std::size_t>(i)]);
  return out;
}

std::vector<float> RunMaps::annual(int q, int year) const {
  return cells_of(kQuantityNames[q], static_cast<std::size_t>(year));
}

std::vector<float> RunMaps::mean(int q) const {
  return cells_of(std::string(kQuantityNames[q]) + "_mean", 0);
}

std::vector<float> RunMaps::monthly(int q, int year, int month) const {
  if (!has_monthly_)
    throw InputError(path_ + ": the maps hold no monthly values; run lysim with --maps-monthly");
  // Months of all years follow one another in one dimension: year index 2, month 5 is slice 12 * 2
  // + 5 - 1 = 28.
  return cells_of(std::string(kQuantityNames[q]) + "_monthly",
                  static_cast<std::size_t>(12 * year + month - 1));
}

}  // namespace lysim::stats
