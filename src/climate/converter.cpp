// Gridded weather to a weather store, in two passes that bound the memory:
// the days are read in slabs of days (all grid cells used, a slab at a
// time) into a scratch file, then the stations are written in blocks (all
// days of a block of stations at a time) from it.
#include "climate/converter.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <optional>

#include "base/errors.hpp"
#include "base/paths.hpp"
#include "climate/locate.hpp"
#include "climate/station_text.hpp"
#include "climate/store_format.hpp"
#include "climate/store_writer.hpp"
#include "climate/units.hpp"
#include "input/design_cells.hpp"

namespace lysim::climate {
namespace {

namespace fs = std::filesystem;

// What the libraries (GDAL, PROJ, HDF5, netCDF, udunits) take, about.
constexpr std::size_t kLibraryBytes = std::size_t{96} << 20;

// Bytes of a station-day in the scratch file and in a block: precipitation
// (int32), temperature and solar radiation (int16).
constexpr std::size_t kDayBytes = 8;

// The limits of the climate files' checks (a value outside stops a run).
constexpr std::int64_t kPrecipMax = 200000;                            // 2000 mm, in 0.01 mm
// Both limits lie within the range of int16, so a temperature that passes them can be narrowed for
// the scratch file without loss. The precipitation limit of 200000 does not, which is why that
// quantity takes four bytes.
constexpr std::int64_t kTemperatureMin = -900, kTemperatureMax = 600;  // 0.1 deg C
constexpr std::int64_t kSolarMax = 500;                                // 50 MJ/m2, 0.1 MJ/m2

// A very large value gives more digits than the buffer holds; snprintf then cuts the text at 47
// characters instead of writing past the end.
std::string fixed(double v, int decimals) {
  char b[48];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

// Grid cells are numbered row by row, g = y * nx + x. With nx = 100, g = 1234 gives y12x34.
std::string grid_cell_name(long long g, long nx) {
  return "y" + std::to_string(g / nx) + "x" + std::to_string(g % nx);
}

// "y12 x34 47.612N 122.338W"
std::string grid_cell_text(long long g, long nx, std::pair<double, double> lonlat) {
  // The sign turns into a hemisphere letter and the number is printed without it; zero counts as N
  // and E.
  const auto [lon, lat] = lonlat;
  return "y" + std::to_string(g / nx) + " x" + std::to_string(g % nx) + " " +
         fixed(std::abs(lat), 3) + (lat < 0 ? "S" : "N") + " " + fixed(std::abs(lon), 3) +
         (lon < 0 ? "W" : "E");
}

// Removes the files and the folder of a conversion that did not finish.
class Cleanup {
 public:
  // A path may be added before its file exists, since removing a missing file is no error for
  // fs::remove.
  void add(fs::path p) { paths_.push_back(std::move(p)); }
  void folder(fs::path p) { folder_ = std::move(p); }
  // Called once both files are in place. With the lists empty the destructor removes nothing;
  // leaving convert() in another way, as by an exception, keeps them filled and so triggers the
  // removal.
  void done() {
    paths_.clear();
    folder_.clear();
  }
  // The error_code overloads keep a failed removal from throwing while another exception may be on
  // its way. The folder goes last, and only when empty, so files that something else put there
  // stay.
  ~Cleanup() {
    std::error_code ec;
    for (const fs::path& p : paths_) fs::remove(p, ec);
    if (!folder_.empty() && fs::is_empty(folder_, ec)) fs::remove(folder_, ec);
  }

 private:
  std::vector<fs::path> paths_;
  fs::path folder_;
};

// The scratch file of the first pass, removed from the folder as soon as it
// is open.
class Scratch {
 public:
  explicit Scratch(const fs::path& dir) {
    // The string must be writable: mkstemp puts the chosen name over the six X characters in
    // place.
    std::string name = (dir / ".climate.nc.days-XXXXXX").string();
    fd_ = mkstemp(name.data());
    if (fd_ < 0)
      throw InputError(name + ": the scratch file cannot be created: " + std::strerror(errno));
    path_ = name;
    // The open descriptor keeps the data alive without a name. The space is given back when the
    // descriptor closes, even if the process is killed, and the folder looks empty to Cleanup.
    // path_ remains for the error messages alone.
    unlink(name.c_str());
  }
  ~Scratch() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would hold the same descriptor, and the two destructors would close it twice.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  void write(const void* data, std::size_t n, std::size_t offset) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
      // pwrite may take fewer bytes than asked, so the pointer, the count and the offset move on
      // by what was written until nothing is left. A call interrupted by a signal is repeated; a
      // write of zero bytes is reported as a full disk, as it sets no errno.
      const ssize_t w = pwrite(fd_, p, n, static_cast<off_t>(offset));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0)
        throw InputError(
            path_ + ": writing the scratch file failed: " + std::strerror(w < 0 ? errno : ENOSPC));
      p += w;
      n -= static_cast<std::size_t>(w);
      offset += static_cast<std::size_t>(w);
    }
  }
  void read(void* data, std::size_t n, std::size_t offset) const {
    char* p = static_cast<char*>(data);
    while (n > 0) {
      // Same loop as in write(). Zero bytes here means the end of the file, which errno does not
      // describe, hence the separate text.
      const ssize_t r = pread(fd_, p, n, static_cast<off_t>(offset));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0)
        throw InputError(path_ + ": reading the scratch file failed: " +
                         (r < 0 ? std::strerror(errno) : "it is shorter than written"));
      p += r;
      n -= static_cast<std::size_t>(r);
      offset += static_cast<std::size_t>(r);
    }
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// One input and the grid cells its stations use.
struct Used {
  // Not owned: convert() keeps the GridInput in its inputs vector, which outlives this.
  GridInput* input = nullptr;
  // Without duplicates, and the order that centres, first_cell and the rows of values follow.
  std::vector<long long> cells;                    // grid cells, sorted
  std::vector<std::pair<double, double>> centres;  // their lon, lat
  // The lowest index into the design cells among the stations' first cells, so that a message
  // about a grid cell can name a line of the design file.
  std::vector<std::size_t> first_cell;             // a design cell using each
  std::vector<std::size_t> slot;                   // per station: index into cells
  // Day d of cell c stands at c * days + d, where days is the length of the current slab, not of
  // the whole period.
  std::vector<double> values;                      // of a slab: cells x days
};

struct Slab {
  long long first;  // day number
  // Days from the start of the converted period to this slab; it places the slab in the scratch
  // file and in each station's series.
  std::size_t offset_days;
  int days;
};

// No file written (the store, the assignment, or the partial file each is
// written to first) is the design file or a gridded input: it would replace
// the file that is read.
void require_outputs_apart(const ConvertRequest& q,
                           const std::vector<const InputRequest*>& requests,
                           const std::vector<std::unique_ptr<GridInput>>& inputs) {
  // Pairs of a description for the message and the path to compare with.
  std::vector<std::pair<std::string, std::string>> read{{"--design " + q.design, q.design}};
  for (std::size_t i = 0; i < inputs.size(); ++i)
    for (const std::string& f : inputs[i]->paths())
      read.emplace_back("a file of " + requests[i]->option + " (" + f + ")", f);
  const fs::path dir(q.output);
  // Nor a folder or another thing than a file: the renaming into place
  // would fail after the other file was put in place.
  for (const char* name : {kStoreFile, kAssignmentFile})
    if (const std::string b = unreplaceable((dir / name).string()); !b.empty())
      throw InputError("--output " + q.output + ": " + (dir / name).string() + " is " + b +
                       ", which the file written cannot replace; remove it or name another "
                       "output folder");
  for (const char* name : {kStoreFile, kAssignmentFile})
    for (const fs::path& out : {dir / name, fs::path((dir / name).string() + ".partial")})
      for (const auto& [what, path] : read)
        if (same_file(out.string(), path))
          throw InputError("--output " + q.output + ": " + out.string() + " is " + what +
                           ": writing it would destroy that file; name another output folder");
}

}  // namespace

// The checks on the request, the years and the grids come before anything is made in the output
// folder. Problems of one stage are gathered and thrown together, so that a user sees several at
// once. Both results are written under partial names and renamed at the end.
ConvertSummary convert(const ConvertRequest& q) {
  ConvertSummary summary;
  if (const std::string p = crs_problem(q.crs); !p.empty()) throw InputError("--crs: " + p);
  const std::vector<DesignCell> cells = read_design_cells(q.design);
  if (cells.empty()) throw InputError("soil and design file " + q.design + ": no records");
  summary.cells = cells.size();

  // The inputs, in the order of the files' quantities: precipitation,
  // temperature (or its minimum and maximum), solar radiation.
  UnitSystem units;
  // The order matters later: index 0 is precipitation, 1 the temperature or its minimum, 2 the
  // maximum if there is one, and the last one solar radiation.
  std::vector<const InputRequest*> requests{&q.precipitation};
  if (q.min_max) {
    requests.push_back(&q.minimum);
    requests.push_back(&q.maximum);
  } else {
    requests.push_back(&q.temperature);
  }
  requests.push_back(&q.solar);
  std::vector<std::unique_ptr<GridInput>> inputs;
  std::string problems;
  // An input that fails to open does not stop the loop, so the bad inputs are reported together.
  // The throw after it also guarantees that requests[i] and inputs[i] belong together from there
  // on.
  for (const InputRequest* s : requests) {
    try {
      inputs.push_back(std::make_unique<GridInput>(*s, units));
    } catch (const InputError& e) {
      problems += (problems.empty() ? "" : "\n") + std::string(e.what());
    }
  }
  if (!problems.empty()) throw InputError(problems);
  require_outputs_apart(q, requests, inputs);
  const std::size_t n_inputs = inputs.size();
  const std::size_t i_solar = n_inputs - 1;

  // The years: whole calendar years that every variable holds.
  long long first = inputs[0]->first_day(), last = inputs[0]->last_day();
  // The span common to the inputs. If they do not overlap, first ends up after last, and the
  // search for whole years below then finds y0 > y1.
  for (const auto& in : inputs) {
    first = std::max(first, in->first_day());
    last = std::min(last, in->last_day());
  }
  int y0 = 0, y1 = 0;
  // A first year of 0 means that no years were asked for. Years that were asked for are taken as
  // they are here; check_days() tests them against each input below.
  if (q.first_year != 0) {
    y0 = q.first_year;
    y1 = q.last_year;
  } else {
    // A year cut at its start or end is dropped. Data from 1 March 1980 to 31 December 1999 give
    // y0 = 1981 and y1 = 1999, with a note on the days left out.
    y0 = year_of(first) + (first_day_of(year_of(first)) == first ? 0 : 1);
    y1 = year_of(last) - (first_day_of(year_of(last) + 1) - 1 == last ? 0 : 1);
    if (y0 > y1)
      throw InputError("the variables hold " + date_text(first) + " to " + date_text(last) +
                       " together, which is no whole calendar year (the climate files hold "
                       "whole years)");
    if (first_day_of(y0) != first)
      summary.notes.push_back("days " + date_text(first) + " to " +
                              date_text(first_day_of(y0) - 1) +
                              " left out: not a whole calendar year");
    if (first_day_of(y1 + 1) - 1 != last)
      summary.notes.push_back("days " + date_text(first_day_of(y1 + 1)) + " to " + date_text(last) +
                              " left out: not a whole calendar year");
  }
  // Takes the problems of the years and the days, and after the throw below, when it is known to
  // be empty, those of the grids.
  Problems p;
  for (int y = y0; y <= y1; ++y) {
    if (y < 1583)
      p.add("year " + std::to_string(y) +
            ": years before 1583 are not taken (the Gregorian "
            "calendar starts in October 1582)");
    else if (gregorian_leap_differs(y))
      p.add("year " + std::to_string(y) +
            ": 365 days in the data's calendar, but the climate files count every fourth year "
            "as a leap year; leave it out with --years");
  }
  // day1 is the last day itself, not the one after it, hence the + 1 in the count of days.
  const long long day0 = first_day_of(y0), day1 = first_day_of(y1 + 1) - 1;
  for (const auto& in : inputs) in->check_days(day0, day1, p);
  if (!p.empty()) throw InputError(p.text("the days of the data"));
  const std::size_t days = static_cast<std::size_t>(day1 - day0 + 1);
  summary.first_year = y0;
  summary.last_year = y1;

  // Every cell's grid cell in each input (once per distinct grid).
  std::vector<std::vector<long long>> where(n_inputs);
  // Stays true while the inputs all lie on one grid; the station identifiers then need a single
  // grid cell name.
  bool shared = true;
  for (std::size_t i = 0; i < n_inputs; ++i) {
    // Looks for an earlier input on the same grid, whose located cells can be copied instead of
    // being searched for again.
    std::size_t same = i;
    for (std::size_t j = 0; j < i; ++j)
      if (inputs[j]->same_grid(*inputs[i])) {
        same = j;
        break;
      }
    if (same < i) {
      where[i] = where[same];
      continue;
    }
    // Reached only by an input whose grid no earlier one has. For the first input that is normal;
    // for a later one it means there are at least two grids.
    shared = shared && i == 0;
    Problems outside(20);
    where[i] = locate_cells(cells, q.crs, *inputs[i], outside);
    if (!outside.empty())
      p.add(outside.text(std::to_string(outside.count()) + " of the " +
                         std::to_string(cells.size()) + " cells of " + q.design +
                         " are not covered by the grid of " + requests[i]->option + " " +
                         inputs[i]->where() + " (cells' coordinates in " + q.crs + ")"));
  }
  if (!p.empty()) throw InputError(p.text("the grid"));

  // Stations: the distinct combinations of grid cells, ordered by them.
  std::vector<std::size_t> order(cells.size());
  std::iota(order.begin(), order.end(), 0);
  // Compares the grid cells input by input. The index breaks ties, so that within a station the
  // design cells stay in file order and the first of a run is the earliest.
  auto key_less = [&](std::size_t a, std::size_t b) {
    for (std::size_t i = 0; i < n_inputs; ++i)
      if (where[i][a] != where[i][b]) return where[i][a] < where[i][b];
    return a < b;
  };
  auto key_equal = [&](std::size_t a, std::size_t b) {
    for (std::size_t i = 0; i < n_inputs; ++i)
      if (where[i][a] != where[i][b]) return false;
    return true;
  };
  std::sort(order.begin(), order.end(), key_less);
  std::vector<std::uint32_t> station_of(cells.size());
  std::vector<std::size_t> station_cell;  // the first cell (file order) of each station
  // A new station starts where the key changes. Design cells with grid cells 5, 3, 5 sort to the
  // order 1, 0, 2: station 0 has first cell 1, station 1 has first cell 0, and station_of becomes
  // 1, 0, 1.
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k == 0 || !key_equal(order[k - 1], order[k])) station_cell.push_back(order[k]);
    station_of[order[k]] = static_cast<std::uint32_t>(station_cell.size() - 1);
  }
  // Swapping with an empty vector gives the memory back at once; clear() would keep it.
  std::vector<std::size_t>().swap(order);
  const std::size_t n_stations = station_cell.size();
  summary.stations = n_stations;

  std::vector<Used> used(n_inputs);
  for (std::size_t i = 0; i < n_inputs; ++i) {
    Used& u = used[i];
    u.input = inputs[i].get();
    // With more than one grid, several stations can share a grid cell of an input, so duplicates
    // are removed and each station keeps a slot. Stations on grid cells 9, 4, 9 give cells 4, 9
    // and slots 1, 0, 1.
    for (std::size_t s = 0; s < n_stations; ++s) u.cells.push_back(where[i][station_cell[s]]);
    std::sort(u.cells.begin(), u.cells.end());
    u.cells.erase(std::unique(u.cells.begin(), u.cells.end()), u.cells.end());
    u.slot.resize(n_stations);
    // Starts one past the last index, larger than any real one, so the minimum below always
    // replaces it.
    u.first_cell.assign(u.cells.size(), cells.size());
    for (std::size_t s = 0; s < n_stations; ++s) {
      // The value is certain to be found, because u.cells was built from these same entries.
      const auto it = std::lower_bound(u.cells.begin(), u.cells.end(), where[i][station_cell[s]]);
      u.slot[s] = static_cast<std::size_t>(it - u.cells.begin());
      u.first_cell[u.slot[s]] = std::min(u.first_cell[u.slot[s]], station_cell[s]);
    }
    u.centres = grid_cell_centres(*inputs[i], u.cells);
    // From here on the input is read by position in u.cells, which is how pass 1 indexes the
    // values.
    inputs[i]->use_cells(u.cells);
    const long nx = static_cast<long>(inputs[i]->x().centre.size());
    const long ny = static_cast<long>(inputs[i]->y().centre.size());
    summary.notes.push_back(requests[i]->role + ": " + inputs[i]->where() + ", " +
                            inputs[i]->units_description() + "; " + std::to_string(u.cells.size()) +
                            " of its " + std::to_string(nx * ny) + " grid cells used");
  }
  where.clear();
  where.shrink_to_fit();

  // The stations' identifiers and headers.
  std::vector<StoreStation> stations(n_stations);
  for (std::size_t s = 0; s < n_stations; ++s) {
    StoreStation& st = stations[s];
    std::string title[3];
    for (std::size_t i = 0; i < n_inputs; ++i) {
      const Used& u = used[i];
      const long nx = static_cast<long>(u.input->x().centre.size());
      const long long g = u.cells[u.slot[s]];
      // On one shared grid the identifier is a single name such as y12x34. Otherwise each input
      // adds its part, even where two parts are equal, as in y12x34_y12x34_y3x7; this keeps
      // identifiers distinct, since stations differ in at least one part.
      if (!shared || i == 0) st.id += (st.id.empty() ? "" : "_") + grid_cell_name(g, nx);
      // The titles: of the precipitation, the (minimum) temperature and the
      // solar radiation grid cell.
      const std::size_t file = i == 0 ? 0 : i == i_solar ? 2 : 1;
      // With a minimum and a maximum both map to the temperature title; the minimum comes first
      // and the maximum then leaves it alone.
      if (title[file].empty())
        title[file] = ("GRID CELL " + grid_cell_text(g, nx, u.centres[u.slot[s]])).substr(0, 40);
    }
    st.precipitation_title = title[0];
    st.temperature_title = title[1];
    st.solar_title = title[2];
    // A station's position is the centre of its solar radiation grid cell, also where the other
    // quantities come from other grids.
    const auto [lon, lat] = used[i_solar].centres[used[i_solar].slot[s]];
    st.lon = lon;
    st.lat = lat;
    st.latitude = quantise(lat, kHeaderField).value_or(0);
  }

  // The output folder, the partial files and the scratch file.
  Cleanup cleanup;
  const fs::path dir(q.output);
  std::error_code ec;
  if (!fs::exists(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) throw InputError(q.output + ": the output folder cannot be made: " + ec.message());
    // Registered only when made here; a folder that was there before is never removed.
    cleanup.folder(dir);
  }
  const fs::path store_path = dir / kStoreFile, cells_path = dir / kAssignmentFile;
  const fs::path store_part = store_path.string() + ".partial";
  const fs::path cells_part = cells_path.string() + ".partial";
  cleanup.add(store_part);
  cleanup.add(cells_part);
  Scratch scratch(dir);

  // Working memory: what is left of --memory after the cells, the
  // stations, the libraries and their caches (the chunk cache of each input
  // file open: two an input where a slab spans two files).
  const std::size_t fixed_bytes =
      kLibraryBytes + 2 * n_inputs * kInputChunkCache +
      cells.size() * (sizeof(DesignCell) + sizeof(std::uint32_t)) +
      n_stations * (sizeof(StoreStation) + 3 * store::kTitleLength + 64);
  // A tenth of the rest is left to the allocator and the libraries' buffers.
  const std::size_t working =
      q.memory > fixed_bytes ? (q.memory - fixed_bytes) / 10 * 9 : q.memory / 4 + 1;

  // Pass 1: slabs of days, every grid cell used.
  std::size_t per_day = n_stations * kDayBytes;
  for (const Used& u : used) per_day += u.input->bytes_per_day() + u.cells.size() * sizeof(double);
  // As many days as fit in the working memory, but at least one, however small the memory, and no
  // more than there are. With 900 MB to work in and 3 MB a day a slab has 300 days.
  const int slab_days = static_cast<int>(
      std::clamp<std::size_t>(working / std::max<std::size_t>(per_day, 1), 1, days));
  std::vector<Slab> slabs;
  // The last slab takes what remains: 1000 days in slabs of 400 give offsets 0, 400 and 800 with
  // 400, 400 and 200 days.
  for (std::size_t d = 0; d < days; d += static_cast<std::size_t>(slab_days))
    slabs.push_back(Slab{day0 + static_cast<long long>(d), d,
                         static_cast<int>(std::min<std::size_t>(slab_days, days - d))});
  summary.slabs = slabs.size();

  // Filled over all slabs and thrown after the last, so that one run reports bad values from the
  // whole period.
  Problems bad(100);
  const std::size_t i_temp = 1;
  // Without a separate maximum this is the temperature input again, so t1 below simply equals t0.
  const std::size_t i_tmax = q.min_max ? 2 : 1;
  std::vector<std::int32_t> sp;
  std::vector<std::int16_t> stemp, ssolar;
  auto place = [&](std::size_t i, std::size_t slot, long long day) {
    const Used& u = used[i];
    const long nx = static_cast<long>(u.input->x().centre.size());
    const DesignCell& c = cells[u.first_cell[slot]];
    return u.input->request().variable + " in " + u.input->file_of(day) + ", " + date_text(day) +
           ", grid cell " + grid_cell_text(u.cells[slot], nx, u.centres[slot]) + " (cell " +
           std::to_string(c.number) + ", line " + std::to_string(c.line) + " of " + q.design + ")";
  };
  for (const Slab& slab : slabs) {
    const std::size_t k = static_cast<std::size_t>(slab.days);
    for (std::size_t i = 0; i < n_inputs; ++i) {
      Used& u = used[i];
      // Sized anew for each slab, as the last can be shorter; the stride between cells is k.
      u.values.assign(u.cells.size() * k, 0.0);
      u.input->read(slab.first, slab.days, u.values, [&](const ValuePlace& v) {
        const long nx = static_cast<long>(u.input->x().centre.size());
        const DesignCell& c = cells[u.first_cell[v.cell]];
        bad.add(*v.file + ": variable " + u.input->request().variable + ", " + date_text(v.day) +
                " (time index " + std::to_string(v.time_index) + "), grid cell " +
                grid_cell_text(u.cells[v.cell], nx, u.centres[v.cell]) + ", used by cell " +
                std::to_string(c.number) + " (line " + std::to_string(c.line) + " of " + q.design +
                "): a missing value (" + v.what + ")");
      });
    }
    // A rejected value leaves its zero here. It cannot reach the store, because any entry in bad
    // ends the conversion before pass 2.
    sp.assign(n_stations * k, 0);
    stemp.assign(n_stations * k, 0);
    ssolar.assign(n_stations * k, 0);
    for (std::size_t s = 0; s < n_stations; ++s) {
      const std::size_t ps = used[0].slot[s], ts = used[i_temp].slot[s];
      const std::size_t xs = used[i_tmax].slot[s], rs = used[i_solar].slot[s];
      for (std::size_t d = 0; d < k; ++d) {
        const long long day = slab.first + static_cast<long long>(d);
        // Row ps, day d: with k = 400, slot 2 and day 5 this is element 805. A NaN is skipped here
        // without a message of its own.
        const double pv = used[0].values[ps * k + d];
        if (!std::isnan(pv)) {
          const auto v = quantise(pv, kPrecipField);
          if (!v || *v < 0 || *v > kPrecipMax)
            bad.add(place(0, ps, day) + ": a precipitation of " + fixed(pv, 2) +
                    " mm a day; the climate files take 0 to 2000 mm");
          else
            sp[s * k + d] = static_cast<std::int32_t>(*v);
        }
        // The mean temperature, or the mean of the minimum and maximum.
        const double t0 = used[i_temp].values[ts * k + d];
        const double t1 = used[i_tmax].values[xs * k + d];
        // A NaN in either the minimum or the maximum makes the mean NaN, so the day is passed
        // over.
        const double tv = q.min_max ? (t0 + t1) / 2 : t0;
        if (!std::isnan(tv)) {
          const auto v = quantise(tv, kTemperatureField);
          if (!v || *v < kTemperatureMin || *v > kTemperatureMax)
            bad.add(place(i_temp, ts, day) + (q.min_max ? " and its maximum" : "") +
                    ": a mean air temperature of " + fixed(tv, 1) +
                    " deg C; the climate files take -90 to 60 deg C");
          else
            stemp[s * k + d] = static_cast<std::int16_t>(*v);
        }
        const double rv = used[i_solar].values[rs * k + d];
        if (!std::isnan(rv)) {
          const auto v = quantise(rv, kSolarField);
          if (!v || *v < 0 || *v > kSolarMax)
            bad.add(place(i_solar, rs, day) + ": a solar radiation of " + fixed(rv, 2) +
                    " MJ/m2 a day; the climate files take 0 to 50 MJ/m2");
          else
            ssolar[s * k + d] = static_cast<std::int16_t>(*v);
        }
      }
    }
    // Each slab holds all precipitation, then all temperatures, then all solar radiation, station
    // by station. With 10 stations and 400 days at offset 400 these start at bytes 32000, 48000
    // and 56000, and the slab ends at 64000, where the one at offset 800 begins. Pass 2 computes
    // the same offsets, so both must change together.
    const std::size_t base = kDayBytes * n_stations * slab.offset_days;
    scratch.write(sp.data(), sp.size() * 4, base);
    scratch.write(stemp.data(), stemp.size() * 2, base + 4 * n_stations * k);
    scratch.write(ssolar.data(), ssolar.size() * 2, base + 6 * n_stations * k);
  }
  // The slab buffers are released before pass 2, which sizes its blocks from the same working
  // memory.
  for (Used& u : used) {
    std::vector<double>().swap(u.values);
    u.input->finish();
  }
  std::vector<std::int32_t>().swap(sp);
  std::vector<std::int16_t>().swap(stemp);
  std::vector<std::int16_t>().swap(ssolar);
  if (!bad.empty()) throw InputError(bad.text("the gridded data"));

  // Pass 2: blocks of stations, every day.
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string source;
  for (std::size_t i = 0; i < n_inputs; ++i)
    source += (source.empty() ? "" : "; ") + requests[i]->role + ": " + inputs[i]->where();
  attributes.emplace_back("source", source);
  attributes.emplace_back("history", q.history);
  {
    // The enclosing braces end the writer's life before its file is renamed.
    StoreWriter writer(store_part.string(), y0, y1, stations, attributes);
    // Eight bytes for each day of the series, plus the station's share of piece, which holds one
    // slab of one quantity at up to four bytes a value.
    const std::size_t per_station = days * kDayBytes + static_cast<std::size_t>(slab_days) * 4;
    const std::size_t block =
        std::clamp<std::size_t>(working / std::max<std::size_t>(per_station, 1), 1, n_stations);
    std::vector<std::int32_t> bp, pn, tn;
    std::vector<std::int16_t> bt, bs;
    std::vector<char> piece;
    for (std::size_t s0 = 0; s0 < n_stations; s0 += block) {
      ++summary.batches;
      const std::size_t b = std::min(block, n_stations - s0);
      // The last block can be smaller; resizing keeps the vectors' lengths equal to what b
      // stations need when they go to the writer.
      bp.resize(b * days);
      bt.resize(b * days);
      bs.resize(b * days);
      for (const Slab& slab : slabs) {
        const std::size_t k = static_cast<std::size_t>(slab.days);
        const std::size_t base = kDayBytes * n_stations * slab.offset_days;
        // Copies one quantity of one slab for the block's stations. They are neighbours in the
        // scratch file, so a single read fetches them all; the days of each are then copied to
        // their place in its full series. out advances in values, piece in bytes.
        auto gather = [&](auto* out, std::size_t width, std::size_t offset) {
          piece.resize(b * k * width);
          scratch.read(piece.data(), piece.size(), offset + width * s0 * k);
          for (std::size_t s = 0; s < b; ++s)
            std::memcpy(out + s * days + slab.offset_days, piece.data() + s * k * width, k * width);
        };
        gather(bp.data(), 4, base);
        gather(bt.data(), 2, base + 4 * n_stations * k);
        gather(bs.data(), 2, base + 6 * n_stations * k);
      }
      pn.resize(b * 12);
      tn.resize(b * 12);
      for (std::size_t s = 0; s < b; ++s) {
        StationSeries ss;
        ss.first_year = y0;
        ss.years = y1 - y0 + 1;
        // The spans only view the block's buffers, so these must not be resized while ss is in
        // use.
        ss.precipitation = std::span<const std::int32_t>(bp.data() + s * days, days);
        ss.temperature = std::span<const std::int16_t>(bt.data() + s * days, days);
        ss.solar = std::span<const std::int16_t>(bs.data() + s * days, days);
        compute_normals(ss);
        for (std::size_t m = 0; m < 12; ++m) {
          // Twelve monthly values a station, laid out like the daily ones: station s, month m at s
          // * 12 + m.
          pn[s * 12 + m] = static_cast<std::int32_t>(ss.precipitation_normals[m]);
          tn[s * 12 + m] = static_cast<std::int32_t>(ss.temperature_normals[m]);
        }
      }
      writer.write(s0, b, bp, bt, bs, pn, tn);
    }
    writer.close();
  }

  // The assignment, in the order of the design file.
  {
    std::ofstream out(cells_part, std::ios::binary | std::ios::trunc);
    out << "cell,station\n";
    for (std::size_t c = 0; c < cells.size(); ++c)
      out << cells[c].number << ',' << stations[station_of[c]].id << '\n';
    // Closed before the test, because buffered text may be written, and fail, only at this point.
    out.close();
    if (!out) throw InputError(cells_part.string() + ": writing failed");
  }
  // Both names lie in the same folder, so a rename replaces an older file in one step. The second
  // is tried only if the first succeeded.
  fs::rename(store_part, store_path, ec);
  if (!ec) fs::rename(cells_part, cells_path, ec);
  if (ec) throw InputError(q.output + ": the files cannot be put in place: " + ec.message());
  // From here on the results stay; an error before this line leaves it to Cleanup to remove
  // partial files.
  cleanup.done();
  summary.store = store_path.string();
  summary.assignment = cells_path.string();
  return summary;
}

std::string summary_text(const ConvertSummary& s) {
  std::string t = "lysim-climate: " + std::to_string(s.cells) + " cells on " +
                  std::to_string(s.stations) + " station" + (s.stations == 1 ? "" : "s") +
                  ", years " + std::to_string(s.first_year) + "-" + std::to_string(s.last_year) +
                  "\n";
  for (const std::string& n : s.notes) t += "  " + n + "\n";
  t += "  read in " + std::to_string(s.slabs) + " slab" + (s.slabs == 1 ? "" : "s") +
       " of days, written in " + std::to_string(s.batches) + " block" +
       (s.batches == 1 ? "" : "s") + " of stations\n";
  t += "wrote " + s.store + " and " + s.assignment + "\n";
  return t;
}

}  // namespace lysim::climate
