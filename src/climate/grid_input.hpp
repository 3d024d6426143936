#pragma once
// A daily variable of gridded CF NetCDF files: the files a pattern names,
// their time axes, the grid and its coordinate system, packing, missing
// values and units, and the reading of the values of chosen grid cells.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/problems.hpp"
#include "climate/units.hpp"

namespace lysim::climate {

// The chunk cache of a file being read (netCDF's default), a chunk being
// decompressed once however the days of a slab cut it.
inline constexpr std::size_t kInputChunkCache = std::size_t{16} << 20;

// A variable named on the command line, FILES:VAR.
struct InputRequest {
  std::string option;  // "--precipitation"
  std::string role;    // "precipitation", "minimum temperature", ...
  Quantity quantity = Quantity::Precipitation;
  std::string pattern;  // one file, or a glob pattern (*, ?, [...])
  std::string variable;
};

// "FILES:VAR" split at its last colon; false when either part is empty.
bool split_files_variable(const std::string& text, std::string& files, std::string& variable);

// The date of a day number (days since 1970-01-01), "2012-03-05".
std::string date_text(long long day);
// The day number of 1 January of `year`.
long long first_day_of(int year);
int year_of(long long day);

// One horizontal axis of a grid: the coordinate values of its cells and
// their extents.
struct GridAxis {
  std::string name;            // the coordinate variable
  std::vector<double> centre;  // in file order (increasing or decreasing)
  std::vector<double> low, high;
  bool longitude = false;  // degrees east: a value may lie 360 degrees on
  // Index (file order) of the cell whose extent holds v, or -1.
  long find(double v) const;
  double minimum() const;
  double maximum() const;
  bool operator==(const GridAxis& o) const {
    return centre == o.centre && low == o.low && high == o.high;
  }
};

// A grid cell and the place of a value in the files, for messages.
struct ValuePlace {
  std::size_t cell;  // index into the cells given to GridInput::read
  long long day;
  const std::string* file;
  std::size_t time_index;
  const char* what;  // "_FillValue", "missing_value", "NaN"
};

class GridInput {
 public:
  // Opens every file of the pattern and reads what the conversion needs
  // from each: the variable's dimensions, grid, time axis, units and
  // packing. Throws InputError listing every problem found (files, variable,
  // units, calendar, time steps), each naming its file.
  GridInput(const InputRequest& request, const UnitSystem& units);
  ~GridInput();
  GridInput(const GridInput&) = delete;
  GridInput& operator=(const GridInput&) = delete;

  const InputRequest& request() const { return request_; }
  // "pr in /data/pr_2012.nc and 9 more files".
  std::string where() const;
  std::size_t file_count() const;
  const std::string& file(std::size_t i) const;
  // The file that holds `day` (the first file when none does).
  const std::string& file_of(long long day) const;
  // The paths of the files, in the order of their first day.
  std::vector<std::string> paths() const;
  const GridAxis& x() const { return x_; }
  const GridAxis& y() const { return y_; }
  // The grid's coordinate system (WKT); the grid's x and y are its axes in
  // the order easting (longitude), northing (latitude).
  const std::string& crs() const { return crs_; }
  const std::string& units_description() const;
  bool same_grid(const GridInput& o) const { return x_ == o.x_ && y_ == o.y_ && crs_ == o.crs_; }

  // The days the files hold: from the first to the last (gaps included).
  long long first_day() const;
  long long last_day() const;
  // Days of [from, to] that no file holds, as problems naming the files
  // around them.
  void check_days(long long from, long long to, Problems& p) const;

  // The grid cells read (index y * columns + x of the grid); set once.
  void use_cells(std::vector<long long> cells);
  // Days [first, first + count) of the cells, unpacked and converted to the
  // files' units (see UnitSystem::conversion): out[c * count + k]. A missing
  // value is NaN and is passed to `missing`.
  void read(long long first, int count, std::span<double> out,
            const std::function<void(const ValuePlace&)>& missing);
  // Bytes read() needs per day besides `out`.
  std::size_t bytes_per_day() const;
  // Closes the files and frees what reading took.
  void finish();

 private:
  struct File;
  InputRequest request_;
  std::vector<std::unique_ptr<File>> files_;  // in the order of their first day
  GridAxis x_, y_;
  std::string crs_;
  std::vector<long long> cells_;
  long y0_ = 0, y1_ = -1, x0_ = 0, x1_ = -1;  // box of the cells used
  std::vector<unsigned char> buffer_;         // values as read
};

}  // namespace lysim::climate
