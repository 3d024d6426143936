// Gridded CF NetCDF input: files, time axis, grid, packing, units.
#include "climate/grid_input.hpp"

#include <glob.h>
#include <netcdf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>

#include "base/errors.hpp"
#include "climate/locate.hpp"

namespace lysim::climate {
namespace {

// Time values within this many days of a whole day count as on it.
constexpr double kDayTolerance = 1e-6;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A text attribute of a variable (NC_GLOBAL for the file), or empty.
std::string text_attribute(int id, int var, const char* name) {
  // Callers get an empty string both for an absent attribute and for one that is unreadable or not
  // text, so empty means "not stated" throughout this file. The type is asked first because netCDF
  // stores text either as an NC_CHAR array or as NC_STRING, and each needs its own read call.
  // Trailing NULs that some writers count in the length are cut, since they would make comparisons
  // such as axis == "X" fail.
  nc_type type = NC_NAT;
  std::size_t len = 0;
  if (nc_inq_att(id, var, name, &type, &len) != NC_NOERR) return {};
  if (type == NC_CHAR) {
    std::string s(len, '\0');
    if (len > 0 && nc_get_att_text(id, var, name, s.data()) != NC_NOERR) return {};
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
  }
  if (type == NC_STRING && len == 1) {
    char* p = nullptr;
    if (nc_get_att_string(id, var, name, &p) != NC_NOERR) return {};
    std::string s = p ? p : "";
    // The library allocated this string. It must go back through nc_free_string, and only after
    // the copy above is made.
    nc_free_string(1, &p);
    return s;
  }
  return {};
}

// Asks for presence alone. The constructor uses it to tell a _FillValue that exists but holds no
// usable number from one that is absent, because only absence brings in the library's default
// fill.
bool has_attribute(int id, int var, const char* name) {
  return nc_inq_att(id, var, name, nullptr, nullptr) == NC_NOERR;
}

// The numbers of an attribute, or none.
std::vector<double> number_attribute(int id, int var, const char* name) {
  nc_type type = NC_NAT;
  std::size_t len = 0;
  if (nc_inq_att(id, var, name, &type, &len) != NC_NOERR) return {};
  // Text is refused rather than parsed, so a scale_factor written as a string leaves the default
  // scale of 1 in place.
  if (type == NC_CHAR || type == NC_STRING || len == 0) return {};
  std::vector<double> v(len);
  if (nc_get_att_double(id, var, name, v.data()) != NC_NOERR) return {};
  return v;
}

std::string number_text(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// The files of a pattern, sorted; a name without wildcards is itself.
std::vector<std::string> expand(const std::string& pattern) {
  // A plain name is returned even when no such file exists, so that the constructor can report
  // that path. A pattern without matches gives an empty list instead, which has its own message.
  if (pattern.find_first_of("*?[") == std::string::npos) return {pattern};
  glob_t g{};
  std::vector<std::string> files;
  if (glob(pattern.c_str(), 0, nullptr, &g) == 0)
    for (std::size_t i = 0; i < g.gl_pathc; ++i) files.emplace_back(g.gl_pathv[i]);
  globfree(&g);
  // The order matters beyond tidiness: the constructor takes the grid from the first usable file,
  // and stable_sort later keeps this order among files with equal first days.
  std::sort(files.begin(), files.end());
  return files;
}

// What each dimension of the variable stands for, in the variable's own order. Other is left for
// dimensions of length 1, such as a single height level, which read() takes at index 0.
enum class Role { Time, Y, X, Other };

bool is_longitude(const std::string& standard_name, const std::string& units) {
  const std::string u = lower(units);
  return standard_name == "longitude" || standard_name == "grid_longitude" || u == "degrees_east" ||
         u == "degree_east" || u == "degrees_e" || u == "degree_e" || u == "degreese" ||
         u == "degreee";
}
bool is_latitude(const std::string& standard_name, const std::string& units) {
  const std::string u = lower(units);
  return standard_name == "latitude" || standard_name == "grid_latitude" || u == "degrees_north" ||
         u == "degree_north" || u == "degrees_n" || u == "degree_n" || u == "degreesn" ||
         u == "degreen";
}

// Whether a dimension coordinate is the grid's x or y axis.
std::optional<Role> axis_role(int id, int var, const std::string& dim_name) {
  const std::string axis = text_attribute(id, var, "axis");
  const std::string sn = text_attribute(id, var, "standard_name");
  const std::string units = text_attribute(id, var, "units");
  const std::string name = lower(dim_name);
  // Any one sign is enough: the axis attribute, the standard name, the units or the dimension's
  // name. X is tested before Y, so a coordinate with signs of both becomes X.
  if (axis == "X" || sn == "projection_x_coordinate" || is_longitude(sn, units) || name == "x" ||
      name == "lon" || name == "longitude" || name == "rlon")
    return Role::X;
  if (axis == "Y" || sn == "projection_y_coordinate" || is_latitude(sn, units) || name == "y" ||
      name == "lat" || name == "latitude" || name == "rlat")
    return Role::Y;
  return std::nullopt;
}

// Value i of a buffer of values of netCDF type t.
double raw_value(const unsigned char* p, std::size_t i, nc_type t) {
  // The argument serves only to pick the type; its value is overwritten. The bytes are copied with
  // memcpy because the buffer is an array of unsigned char and must not be read through a pointer
  // to another type. Integers of 64 bits beyond 2^53 are rounded when they become double.
  auto as = [&](auto v) {
    std::memcpy(&v, p + i * sizeof v, sizeof v);
    return static_cast<double>(v);
  };
  switch (t) {
    case NC_BYTE:
      return as(std::int8_t{});
    case NC_UBYTE:
      return as(std::uint8_t{});
    case NC_SHORT:
      return as(std::int16_t{});
    case NC_USHORT:
      return as(std::uint16_t{});
    case NC_INT:
      return as(std::int32_t{});
    case NC_UINT:
      return as(std::uint32_t{});
    case NC_INT64:
      return as(std::int64_t{});
    case NC_UINT64:
      return as(std::uint64_t{});
    case NC_FLOAT:
      return as(float{});
    // Only NC_DOUBLE arrives here, as the constructor turns away characters, strings and
    // user-defined types.
    default:
      return as(double{});
  }
}

}  // namespace

bool split_files_variable(const std::string& text, std::string& files, std::string& variable) {
  // The last colon is the separator, so a path may contain colons itself: "a:b.nc:pr" gives
  // "a:b.nc" and "pr". On false both outputs are left untouched.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  files = text.substr(0, colon);
  variable = text.substr(colon + 1);
  return true;
}

std::string date_text(long long day) {
  using namespace std::chrono;
  // Day 0 is 1970-01-01, the epoch of sys_days; 15404, for instance, gives 2012-03-05.
  const year_month_day d{sys_days{days{day}}};
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02u-%02u", static_cast<int>(d.year()),
                static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
  return b;
}

long long first_day_of(int year) {
  using namespace std::chrono;
  return sys_days{std::chrono::year{year} / January / 1}.time_since_epoch().count();
}

int year_of(long long day) {
  using namespace std::chrono;
  return static_cast<int>(year_month_day{sys_days{days{day}}}.year());
}

// Binary search over the cells' extents, in either file order. A value on an edge shared by two
// cells belongs to the upper one, and only the topmost edge of the grid is closed. With extents 0
// to 10 and 10 to 20, both 10 and 20 fall in the second cell. It needs centre to be strictly
// monotonic, which read_axis checks.
long GridAxis::find(double v) const {
  const long n = static_cast<long>(centre.size());
  if (n == 0) return -1;
  const bool ascending = n == 1 || centre[1] > centre[0];
  auto at = [&](long j) { return ascending ? j : n - 1 - j; };  // j-th cell from the low end
  auto search = [&](double w) -> long {
    long lo = 0, hi = n - 1;  // the last cell whose low edge is at or below w
    // Without this test the search would settle on the lowest cell for a value below the grid, and
    // the check of the high edge would accept it.
    if (w < low[static_cast<std::size_t>(at(0))]) return -1;
    while (lo < hi) {
      // Rounded up, so that lo = mid always advances; rounded down, the loop would not end once hi
      // is lo + 1.
      const long mid = (lo + hi + 1) / 2;
      if (low[static_cast<std::size_t>(at(mid))] <= w)
        lo = mid;
      else
        hi = mid - 1;
    }
    const std::size_t i = static_cast<std::size_t>(at(lo));
    // The high edge is tested as well because extents from a bounds variable may leave gaps
    // between cells, and a value in a gap is in no cell.
    if (w < high[i] || (lo == n - 1 && w == high[i])) return at(lo);
    return -1;
  };
  // The value is tried as given first, then one turn lower and one turn higher. On a grid of 0 to
  // 360 degrees, -5 is not found as -5 or -365 but as 355. An axis without the longitude flag gets
  // no second try.
  if (long i = search(v); i >= 0 || !longitude) return i;
  if (long i = search(v - 360.0); i >= 0) return i;
  return search(v + 360.0);
}

// Every cell is looked at because the lowest edge sits at the end of the vector when the file
// order is decreasing. The axis must have at least one cell.
double GridAxis::minimum() const { return *std::min_element(low.begin(), low.end()); }
double GridAxis::maximum() const { return *std::max_element(high.begin(), high.end()); }

// One file of the input.
struct GridInput::File {
  std::string path;
  // -1 means closed. open() and close() both test it, so either may be called repeatedly, and the
  // destructor relies on it too.
  int id = -1;   // while open
  int var = -1;  // the variable in the file
  std::vector<Role> roles;
  long long first_day = 0;
  std::size_t days = 0;
  // Applied as packed * scale + offset; the defaults leave the values as they are.
  double scale = 1, offset = 0;
  std::vector<double> missing;  // packed values that mean missing
  bool missing_fill = false;    // missing[0] is the _FillValue (or the default fill)
  int unsigned_bits = 0;        // _Unsigned: 8, 16 or 32 bits read as unsigned
  nc_type type = NC_DOUBLE;     // of the values in the file
  std::size_t type_size = 8;
  std::unique_ptr<UnitConversion> conversion;

  ~File() { close(); }
  void close() {
    if (id >= 0) nc_close(id);
    id = -1;
  }
  // Does nothing when the file is already open, so read() can call it for each slab. The variable
  // is looked up again at each real opening, because ids belong to an open file.
  void open(const std::string& variable) {
    if (id >= 0) return;
    int s = nc_open(path.c_str(), NC_NOWRITE, &id);
    if (s != NC_NOERR) {
      // Reset so that the destructor does not close an id that was never opened.
      id = -1;
      throw InputError(path + ": cannot be opened: " + nc_strerror(s));
    }
    if ((s = nc_inq_varid(id, variable.c_str(), &var)) != NC_NOERR) {
      close();
      throw InputError(path + ": variable " + variable + ": " + nc_strerror(s));
    }
    // The setting belongs to this opening of the file and is lost with nc_close, so it is made
    // here rather than once in the constructor.
    nc_set_var_chunk_cache(id, var, kInputChunkCache, 1009, 0.75f);
  }
};

namespace {

// An axis from a dimension coordinate: its values and the cells' extents
// (the bounds variable, or half way to the neighbours).
std::optional<GridAxis> read_axis(int id, int var, const std::string& name,
                                  const std::string& where, Problems& p) {
  GridAxis a;
  a.name = name;
  int ndims = 0;
  nc_inq_varndims(id, var, &ndims);
  int dim = 0;
  std::size_t n = 0;
  if (ndims == 1) {
    nc_inq_vardimid(id, var, &dim);
    nc_inq_dimlen(id, dim, &n);
  }
  if (ndims != 1 || n == 0) {
    p.add(where + ": coordinate " + name + " is not one-dimensional");
    return std::nullopt;
  }
  a.centre.resize(n);
  if (nc_get_var_double(id, var, a.centre.data()) != NC_NOERR) {
    p.add(where + ": coordinate " + name + " cannot be read");
    return std::nullopt;
  }
  a.longitude =
      is_longitude(text_attribute(id, var, "standard_name"), text_attribute(id, var, "units")) ||
      lower(text_attribute(id, var, "units")).rfind("degree", 0) == 0;
  for (std::size_t i = 1; i < n; ++i) {
    const bool up = a.centre[1] > a.centre[0];
    // The first pair sets the direction and every later pair must follow it strictly. Equal
    // neighbours fail in both directions, and the negated form makes a NaN fail too, so
    // GridAxis::find can rely on the order.
    if (!(up ? a.centre[i] > a.centre[i - 1] : a.centre[i] < a.centre[i - 1])) {
      p.add(where + ": coordinate " + name + " is not monotonic (values " + std::to_string(i - 1) +
            " and " + std::to_string(i) + ": " + number_text(a.centre[i - 1]) + ", " +
            number_text(a.centre[i]) + ")");
      return std::nullopt;
    }
  }
  a.low.resize(n);
  a.high.resize(n);
  const std::string bounds = text_attribute(id, var, "bounds");
  int bvar = -1;
  if (!bounds.empty() && nc_inq_varid(id, bounds.c_str(), &bvar) == NC_NOERR) {
    std::vector<double> b(2 * n);
    if (nc_get_var_double(id, bvar, b.data()) != NC_NOERR) {
      p.add(where + ": bounds " + bounds + " of " + name + " cannot be read");
      return std::nullopt;
    }
    for (std::size_t i = 0; i < n; ++i) {
      // The two bounds of a cell may come in either order, notably on a decreasing axis, while
      // find() needs low below high.
      a.low[i] = std::min(b[2 * i], b[2 * i + 1]);
      a.high[i] = std::max(b[2 * i], b[2 * i + 1]);
    }
    return a;
  }
  if (n == 1) {
    p.add(where + ": coordinate " + name +
          " has one value and no bounds: the extent of the grid cell is unknown");
    return std::nullopt;
  }
  for (std::size_t i = 0; i < n; ++i) {
    // The end cells have one neighbour only, so the missing one is extrapolated with the spacing
    // at that end. For centres 10, 11, 12 the neighbour before the first is 9, which gives the
    // first cell the extent 9.5 to 10.5.
    const double before = i > 0 ? a.centre[i - 1] : 2 * a.centre[0] - a.centre[1];
    const double after = i + 1 < n ? a.centre[i + 1] : 2 * a.centre[n - 1] - a.centre[n - 2];
    const double e0 = (before + a.centre[i]) / 2, e1 = (a.centre[i] + after) / 2;
    a.low[i] = std::min(e0, e1);
    a.high[i] = std::max(e0, e1);
  }
  return a;
}

}  // namespace

// Works file by file and collects problems instead of stopping at the first: a file with a problem
// is reported, skipped by `continue` and closed by its destructor. Only when the loop is through
// does anything collected in p become one InputError. The overlap check comes after that, as it
// needs the day range of every file.
GridInput::GridInput(const InputRequest& request, const UnitSystem& units) : request_(request) {
  Problems p;
  const std::string heading = request.option + " " + request.pattern + ":" + request.variable;
  const std::vector<std::string> paths = expand(request.pattern);
  if (paths.empty()) throw InputError(heading + ": no file matches the pattern " + request.pattern);
  std::string grid_file;  // the file the grid was read from
  for (const std::string& path : paths) {
    auto f = std::make_unique<File>();
    f->path = path;
    const std::string where = path + ": variable " + request.variable;
    // An opening error is caught and noted, so that the remaining files are still examined.
    try {
      std::error_code ec;
      if (!std::filesystem::exists(path, ec)) throw InputError(path + ": no such file");
      f->open(request.variable);
    } catch (const InputError& e) {
      p.add(e.what());
      continue;
    }
    const int id = f->id, var = f->var;
    int ndims = 0;
    nc_inq_varndims(id, var, &ndims);
    std::vector<int> dims(static_cast<std::size_t>(ndims));
    nc_inq_vardimid(id, var, dims.data());
    f->roles.assign(dims.size(), Role::Other);
    int time_dim = -1, y_dim = -1, x_dim = -1;
    std::vector<double> times;
    std::string time_units, time_name;
    int time_var = -1;
    bool ok = true;
    for (std::size_t k = 0; k < dims.size(); ++k) {
      char name[NC_MAX_NAME + 1] = {};
      std::size_t len = 0;
      nc_inq_dim(id, dims[k], name, &len);
      int cvar = -1;
      const bool coordinate = nc_inq_varid(id, name, &cvar) == NC_NOERR;
      const std::string cunits = coordinate ? text_attribute(id, cvar, "units") : "";
      // Time is recognised by units of the form "... since ...", not by its name, and is tested
      // before the axes.
      if (coordinate && cunits.find(" since ") != std::string::npos) {
        f->roles[k] = Role::Time;
        time_dim = static_cast<int>(k);
        time_units = cunits;
        time_name = name;
        time_var = cvar;
        f->days = len;
        continue;
      }
      const std::optional<Role> r = coordinate ? axis_role(id, cvar, name) : std::nullopt;
      // The first dimension that fits a role keeps it. A second candidate for the same axis falls
      // through to the length test and is accepted only with length 1.
      if (r && len >= 1 && ((*r == Role::X && x_dim < 0) || (*r == Role::Y && y_dim < 0))) {
        f->roles[k] = *r;
        (*r == Role::X ? x_dim : y_dim) = static_cast<int>(k);
        continue;
      }
      if (len != 1) {
        p.add(where + ": dimension " + name + " (length " + std::to_string(len) +
              ") is not its time, y or x (the variable's other dimensions must have length 1; "
              "x and y need coordinate variables with axis, standard_name or units that say so)");
        ok = false;
      }
    }
    if (time_dim < 0) {
      p.add(where +
            ": no time dimension (a coordinate variable with units such as "
            "'days since 1950-01-01')");
      ok = false;
    }
    if (x_dim < 0 || y_dim < 0) {
      p.add(where + ": no " + std::string(x_dim < 0 ? "x (longitude)" : "y (latitude)") +
            " dimension with a coordinate variable");
      ok = false;
    }
    // Everything below indexes dims by x_dim, y_dim and the time variable, so it must not run
    // while one of them is unset.
    if (!ok) continue;

    // The grid: the first file's, and every other file on the same.
    char xname[NC_MAX_NAME + 1] = {}, yname[NC_MAX_NAME + 1] = {};
    nc_inq_dimname(id, dims[static_cast<std::size_t>(x_dim)], xname);
    nc_inq_dimname(id, dims[static_cast<std::size_t>(y_dim)], yname);
    int xvar = -1, yvar = -1;
    nc_inq_varid(id, xname, &xvar);
    nc_inq_varid(id, yname, &yvar);
    std::optional<GridAxis> xa = read_axis(id, xvar, xname, where, p);
    std::optional<GridAxis> ya = read_axis(id, yvar, yname, where, p);
    if (!xa || !ya) continue;
    // The first file to get this far sets the grid and its coordinate system; those after it are
    // compared with it.
    if (grid_file.empty()) {
      grid_file = path;
      x_ = std::move(*xa);
      y_ = std::move(*ya);
      const std::string mapping = text_attribute(id, var, "grid_mapping");
      if (!mapping.empty()) {
        crs_ = file_crs(path, request.variable);
        if (crs_.empty())
          p.add(where + ": grid_mapping '" + mapping +
                "' is not a coordinate system GDAL can read from the file");
      } else if (x_.longitude && is_latitude(text_attribute(id, yvar, "standard_name"),
                                             text_attribute(id, yvar, "units"))) {
        crs_ = wgs84_crs();  // latitude and longitude without a grid mapping
      } else {
        p.add(where +
              ": x and y coordinates without a grid_mapping: the grid's coordinate "
              "system is unknown");
      }
    } else if (!(*xa == x_) || !(*ya == y_)) {
      // The comparison is exact, on centres and extents alike. Cells are chosen once as index y *
      // columns + x and used for all files, so even a grid of the same shape but shifted would
      // yield values of other places.
      p.add(where + ": the grid (coordinates " + std::string(xname) + ", " + yname +
            ") differs from that of " + grid_file);
      continue;
    }

    // Time: daily values, one a day, in the standard calendar.
    const std::string calendar = lower(text_attribute(id, time_var, "calendar"));
    // A missing calendar attribute passes, since the CF conventions make the standard calendar the
    // default.
    if (!calendar.empty() && calendar != "standard" && calendar != "gregorian" &&
        calendar != "proleptic_gregorian") {
      p.add(path + ": time coordinate " + time_name + ": calendar '" + calendar +
            "': only the standard (Gregorian) calendar is taken (the climate files have 366 "
            "days every fourth year)");
      continue;
    }
    std::unique_ptr<UnitConversion> to_days;
    try {
      to_days = units.time_conversion(time_units);
    } catch (const InputError& e) {
      p.add(path + ": time coordinate " + time_name + ": " + e.what());
      continue;
    }
    times.resize(f->days);
    if (f->days > 0 && nc_get_var_double(id, time_var, times.data()) != NC_NOERR) {
      p.add(path + ": time coordinate " + time_name + " cannot be read");
      continue;
    }
    // The day of a value is the one its time bounds' middle falls on.
    const std::string tb = text_attribute(id, time_var, "bounds");
    int tbvar = -1;
    // Some files stamp a day's value at its end. With bounds of 5 and 6 days and a stamp of 6, the
    // middle 5.5 falls on day 5, where the stamp alone would give day 6. Without readable bounds
    // the stamps are kept.
    if (!tb.empty() && nc_inq_varid(id, tb.c_str(), &tbvar) == NC_NOERR && f->days > 0) {
      std::vector<double> b(2 * f->days);
      if (nc_get_var_double(id, tbvar, b.data()) == NC_NOERR)
        for (std::size_t i = 0; i < f->days; ++i) times[i] = (b[2 * i] + b[2 * i + 1]) / 2;
    }
    // Comes after the bounds are averaged, so stamps and bounds go through the same conversion
    // once. From here on the times are days since 1970-01-01, as date_text expects.
    to_days->apply(times.data(), times.size());
    // Checks each step and stops at the first bad one, so a file with hourly data gives one
    // message rather than thousands. A step of 0.25 is reported as 6 hours; a step of 3 after day
    // d0 as the missing days d0 + 1 to d0 + 2.
    bool daily = true;
    for (std::size_t i = 1; i < times.size() && daily; ++i) {
      const double step = times[i] - times[i - 1];
      const double whole = std::round(step);
      const std::string between =
          " between time index " + std::to_string(i - 1) + " (" +
          date_text(static_cast<long long>(std::floor(times[i - 1] + kDayTolerance))) + ") and " +
          std::to_string(i);
      if (step <= 0) {
        p.add(path + ": time coordinate " + time_name + ": time does not increase" + between);
        daily = false;
      } else if (std::abs(step - whole) > kDayTolerance) {
        p.add(path + ": time coordinate " + time_name + ": a time step of " +
              number_text(step * 24) + " hours" + between + ": the data must be daily");
        daily = false;
      } else if (whole > 1) {
        const long long d0 = static_cast<long long>(std::floor(times[i - 1] + kDayTolerance));
        const long long gap = static_cast<long long>(whole) - 1;
        p.add(path + ": time coordinate " + time_name + ": " +
              (gap == 1
                   ? "day " + date_text(d0 + 1) + " is missing"
                   : "days " + date_text(d0 + 1) + " to " + date_text(d0 + gap) + " are missing") +
              between);
        daily = false;
      }
    }
    if (!daily) continue;
    // The floor puts a stamp at noon, 15404.5, on day 15404, and the tolerance keeps 15404 less a
    // rounding error from slipping to the day before. As the steps were checked, one number now
    // stands for the whole time axis: index i holds day first_day + i, which read() and
    // check_days() use.
    if (f->days > 0) f->first_day = static_cast<long long>(std::floor(times[0] + kDayTolerance));

    // Packing, missing values, units.
    nc_type type = NC_NAT;
    nc_inq_vartype(id, var, &type);
    // Atomic numeric types only: raw_value knows no others, and type_size sizes the buffer that
    // read() fills.
    if (type == NC_CHAR || type == NC_STRING || type > NC_STRING ||
        nc_inq_type(id, type, nullptr, &f->type_size) != NC_NOERR) {
      p.add(where + ": values that are not numbers");
      continue;
    }
    f->type = type;
    if (auto s = number_attribute(id, var, "scale_factor"); !s.empty()) f->scale = s[0];
    if (auto o = number_attribute(id, var, "add_offset"); !o.empty()) f->offset = o[0];
    const std::string uns = lower(text_attribute(id, var, "_Unsigned"));
    if (uns == "true")
      f->unsigned_bits = type == NC_BYTE ? 8 : type == NC_SHORT ? 16 : type == NC_INT ? 32 : 0;
    int no_fill = 0;
    double fill = 0;
    // A declared _FillValue replaces the default one. It must be put in before missing_value,
    // because missing[0] is taken for the fill value when missing_fill is set.
    if (has_attribute(id, var, "_FillValue")) {
      f->missing = number_attribute(id, var, "_FillValue");
      f->missing_fill = !f->missing.empty();
    } else if (type != NC_BYTE && type != NC_UBYTE && type != NC_CHAR &&
               nc_inq_var_fill(id, var, &no_fill, nullptr) == NC_NOERR && !no_fill) {
      // Values never written hold the library's default fill value.
      switch (type) {
        case NC_SHORT:
          fill = NC_FILL_SHORT;
          break;
        case NC_USHORT:
          fill = NC_FILL_USHORT;
          break;
        case NC_INT:
          fill = NC_FILL_INT;
          break;
        case NC_UINT:
          fill = NC_FILL_UINT;
          break;
        case NC_FLOAT:
          fill = static_cast<double>(NC_FILL_FLOAT);
          break;
        case NC_DOUBLE:
          fill = NC_FILL_DOUBLE;
          break;
        default:
          break;
      }
      // Still 0 for types the switch does not list, such as 64-bit integers; these get no default
      // marker, and a genuine 0 is not taken for missing.
      if (fill != 0) {
        f->missing.push_back(fill);
        f->missing_fill = true;
      }
    }
    for (double m : number_attribute(id, var, "missing_value")) f->missing.push_back(m);
    // Compared with the values as the variable holds them.
    if (type == NC_FLOAT)
      for (double& m : f->missing) m = static_cast<double>(static_cast<float>(m));
    const std::string u = text_attribute(id, var, "units");
    // Units are required rather than assumed, because a wrong guess would give plausible numbers
    // of the wrong size.
    if (u.empty()) {
      p.add(where + ": no units attribute (the " + request.role + " must say its units, e.g. " +
            (request.quantity == Quantity::Precipitation ? "'kg m-2 s-1' or 'mm/day'"
             : request.quantity == Quantity::Temperature ? "'K' or 'degC'"
                                                         : "'W m-2' or 'MJ m-2 day-1'") +
            ")");
      continue;
    }
    try {
      f->conversion = units.conversion(request.quantity, u);
    } catch (const InputError& e) {
      p.add(where + ": " + e.what() + " (the " + request.role + " is taken in " +
            file_unit(request.quantity) + ")");
      continue;
    }
    // Closed until read() needs it, so a pattern matching very many files does not use up the
    // process's open files.
    f->close();
    files_.push_back(std::move(f));
  }
  // When no file has a day, first_day() returns the largest long long and last_day() the smallest,
  // which makes this comparison true.
  if (!files_.empty() && first_day() > last_day())
    p.add(request.pattern + ": variable " + request.variable + ": no file holds a day");
  if (!p.empty()) throw InputError(p.text(heading));

  // The files in the order of their days; two holding the same day are
  // one too many.
  std::stable_sort(files_.begin(), files_.end(),
                   [](const auto& a, const auto& b) { return a->first_day < b->first_day; });
  for (std::size_t i = 1; i < files_.size(); ++i) {
    const File& a = *files_[i - 1];
    const File& b = *files_[i];
    const long long a_end = a.first_day + static_cast<long long>(a.days);
    // a_end is the day after the last one of a. A file of 10 days from day 100 ends at 110, so the
    // next may begin on 110 but not on 109.
    if (b.days > 0 && a.days > 0 && b.first_day < a_end)
      p.add(b.path + ": holds " + date_text(b.first_day) + ", which " + a.path +
            " holds too (files of one variable must not overlap)");
  }
  if (!p.empty()) throw InputError(p.text(heading));
}

// Defined here, where File is complete; the header only declares it, and unique_ptr needs the full
// type to delete it.
GridInput::~GridInput() = default;

std::vector<std::string> GridInput::paths() const {
  std::vector<std::string> p;
  for (const auto& f : files_) p.push_back(f->path);
  return p;
}

std::string GridInput::where() const {
  std::string s = request_.variable + " in " + files_.front()->path;
  if (files_.size() > 1)
    s +=
        " and " + std::to_string(files_.size() - 1) + " more file" + (files_.size() > 2 ? "s" : "");
  return s;
}

std::size_t GridInput::file_count() const { return files_.size(); }
const std::string& GridInput::file(std::size_t i) const { return files_[i]->path; }

const std::string& GridInput::file_of(long long day) const {
  // A linear search; as files do not overlap, at most one can hold the day.
  for (const auto& f : files_)
    if (day >= f->first_day && day < f->first_day + static_cast<long long>(f->days)) return f->path;
  return files_.front()->path;
}

const std::string& GridInput::units_description() const {
  return files_.front()->conversion->description();
}

long long GridInput::first_day() const {
  // Files without days are passed over, as their first_day of 0 is only the initial value and
  // would pass for 1970-01-01.
  long long d = std::numeric_limits<long long>::max();
  for (const auto& f : files_)
    if (f->days > 0) d = std::min(d, f->first_day);
  return d;
}

long long GridInput::last_day() const {
  long long d = std::numeric_limits<long long>::min();
  for (const auto& f : files_)
    if (f->days > 0) d = std::max(d, f->first_day + static_cast<long long>(f->days) - 1);
  return d;
}

// Walks the sorted files with `next`, the first day not yet accounted for. For days 10 to 20 and
// files holding 0 to 12 and 15 to 30, next becomes 13 after the first file, the second begins at
// 15, so 13 to 14 is reported, and next = 31 ends the walk.
void GridInput::check_days(long long from, long long to, Problems& p) const {
  long long next = from;  // the first day not yet found
  const File* before = nullptr;
  for (const auto& f : files_) {
    if (f->days == 0) continue;
    const long long end = f->first_day + static_cast<long long>(f->days) - 1;
    // The file ends before the days still wanted. It is remembered only so that a message can name
    // the file in front of the gap.
    if (end < next) {
      before = f.get();
      continue;
    }
    if (f->first_day > to) break;
    if (f->first_day > next) {
      p.add(request_.option + " " + request_.variable + ": no file holds " + date_text(next) +
            (f->first_day - 1 > next ? " to " + date_text(f->first_day - 1) : "") + " (" +
            (before ? "after " + before->path + ", " : "") + "before " + f->path + ")");
    }
    next = end + 1;
    before = f.get();
    if (next > to) return;
  }
  // Reached when the files run out, or the next one begins after `to`, with days still uncovered.
  if (next <= to)
    p.add(request_.option + " " + request_.variable + ": no file holds " + date_text(next) +
          (to > next ? " to " + date_text(to) : "") +
          (before
               ? " (the last file, " + before->path + ", ends on " +
                     date_text(before->first_day + static_cast<long long>(before->days) - 1) + ")"
               : ""));
}

// Splits each index into row and column, with 10 columns 37 into row 3 and column 7, and keeps the
// smallest box around all cells, which is what read() fetches. With no cells the box stays
// inverted, so read() and bytes_per_day() test for an empty list first.
void GridInput::use_cells(std::vector<long long> cells) {
  cells_ = std::move(cells);
  const long nx = static_cast<long>(x_.centre.size());
  y0_ = x0_ = std::numeric_limits<long>::max();
  y1_ = x1_ = -1;
  for (long long c : cells_) {
    const long iy = static_cast<long>(c / nx), ix = static_cast<long>(c % nx);
    y0_ = std::min(y0_, iy);
    y1_ = std::max(y1_, iy);
    x0_ = std::min(x0_, ix);
    x1_ = std::max(x1_, ix);
  }
}

void GridInput::finish() {
  for (auto& f : files_) f->close();
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<unsigned char>().swap(buffer_);
}

std::size_t GridInput::bytes_per_day() const {
  if (cells_.empty()) return 0;
  std::size_t size = 1;
  // The widest type among the files is used, since files of one variable may be packed
  // differently. A box of 3 by 4 cells of 2-byte values takes 24 bytes a day.
  for (const auto& f : files_) size = std::max(size, f->type_size);
  return static_cast<std::size_t>((y1_ - y0_ + 1) * (x1_ - x0_ + 1)) * size;
}

// Fetches the box one file at a time, then picks out the chosen cells. `out` must hold cells *
// count values. Days that no file holds are left as they were in `out`, so the range should be one
// that check_days() has passed.
void GridInput::read(long long first, int count, std::span<double> out,
                     const std::function<void(const ValuePlace&)>& missing) {
  if (cells_.empty() || count <= 0) return;
  const long nx = static_cast<long>(x_.centre.size());
  const std::size_t box_y = static_cast<std::size_t>(y1_ - y0_ + 1);
  const std::size_t box_x = static_cast<std::size_t>(x1_ - x0_ + 1);
  const long long last = first + count - 1;
  for (auto& fp : files_) {
    File& f = *fp;
    const long long f_last = f.first_day + static_cast<long long>(f.days) - 1;
    if (f.days == 0 || f_last < first) {
      f.close();  // done with it: the days are read in order
      continue;
    }
    if (f.first_day > last) break;
    // The part of the asked days this file holds, both ends included. A file of days 100 to 109
    // asked for 105 to 114 gives d0 = 105, d1 = 109 and k = 5; the next file supplies the rest.
    const long long d0 = std::max(first, f.first_day), d1 = std::min(last, f_last);
    const std::size_t k = static_cast<std::size_t>(d1 - d0 + 1);
    f.open(request_.variable);
    const std::size_t nd = f.roles.size();
    // Start 0 and extent 1 are already right for dimensions with the role Other.
    std::vector<std::size_t> start(nd, 0), extent(nd, 1);
    for (std::size_t i = 0; i < nd; ++i) {
      switch (f.roles[i]) {
        case Role::Time:
          start[i] = static_cast<std::size_t>(d0 - f.first_day);
          extent[i] = k;
          break;
        case Role::Y:
          start[i] = static_cast<std::size_t>(y0_);
          extent[i] = box_y;
          break;
        case Role::X:
          start[i] = static_cast<std::size_t>(x0_);
          extent[i] = box_x;
          break;
        case Role::Other:
          break;
      }
    }
    // Strides of the slab as read (the variable's own dimension order).
    std::size_t st = 0, sy = 0, sx = 0, stride = 1;
    // The last dimension varies fastest, so strides build up from the end. For time, y, x with 5
    // days and a box of 3 by 4, sx is 1, sy 4, st 12 and the total 60. Files that order their
    // dimensions otherwise need no separate code.
    for (std::size_t i = nd; i-- > 0;) {
      if (f.roles[i] == Role::Time) st = stride;
      if (f.roles[i] == Role::Y) sy = stride;
      if (f.roles[i] == Role::X) sx = stride;
      stride *= extent[i];
    }
    // The values as the file holds them (no conversion buffer in the
    // library), unpacked here.
    buffer_.resize(stride * f.type_size);
    // The untyped call copies values in the file's own type, which is why the buffer is sized by
    // type_size and decoded by raw_value.
    const int s = nc_get_vara(f.id, f.var, start.data(), extent.data(), buffer_.data());
    if (s != NC_NOERR)
      throw InputError(f.path + ": variable " + request_.variable + ": the values of " +
                       date_text(d0) + " to " + date_text(d1) +
                       " cannot be read: " + nc_strerror(s));
    const std::size_t day0 = static_cast<std::size_t>(d0 - first);
    for (std::size_t c = 0; c < cells_.size(); ++c) {
      const long iy = static_cast<long>(cells_[c] / nx), ix = static_cast<long>(cells_[c] % nx);
      const std::size_t base =
          static_cast<std::size_t>(iy - y0_) * sy + static_cast<std::size_t>(ix - x0_) * sx;
      // Each cell has `count` consecutive values in `out`. day0 moves past the days that earlier
      // files supplied, and is 0 when this file holds the first day asked for.
      double* o = out.data() + c * static_cast<std::size_t>(count) + day0;
      for (std::size_t t = 0; t < k; ++t) o[t] = raw_value(buffer_.data(), base + t * st, f.type);
      for (std::size_t t = 0; t < k; ++t) {
        double raw = o[t];
        const char* what = nullptr;
        if (std::isnan(raw)) what = "NaN";
        // Markers are compared with the packed number, before sign correction and scaling, because
        // the attributes give them in packed form. The first match names the reason.
        for (std::size_t m = 0; m < f.missing.size() && !what; ++m)
          if (raw == f.missing[m]) what = m == 0 && f.missing_fill ? "_FillValue" : "missing_value";
        if (what) {
          o[t] = std::numeric_limits<double>::quiet_NaN();
          missing(ValuePlace{c, d0 + static_cast<long long>(t), &f.path,
                             static_cast<std::size_t>(d0 - f.first_day) + t, what});
          continue;
        }
        // A stored byte of -56 marked _Unsigned stands for 200, so 2^8 is added. This has to come
        // before scaling, which would otherwise work on the negative number.
        if (f.unsigned_bits > 0 && raw < 0) raw += std::ldexp(1.0, f.unsigned_bits);
        o[t] = raw * f.scale + f.offset;
      }
      // Runs over the whole stretch of days at once, after unpacking, since the units attribute
      // describes the unpacked values.
      f.conversion->apply(o, k);
    }
  }
}

}  // namespace lysim::climate
