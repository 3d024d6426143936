// The weather of many stations: a station table or a weather store, the
// assignment of the cells to them, and the stations held within a memory
// limit.
#include "input/station_weather.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/errors.hpp"
#include "base/paths.hpp"
#include "base/problems.hpp"
#include "climate/weather_store.hpp"
#include "input/csv_rows.hpp"
#include "input/design_cells.hpp"
#include "input/station_cache.hpp"

namespace lysim {
namespace {

namespace fs = std::filesystem;

// Gives each cell the weather of its own station, the stations coming from a table of climate
// files or from a store. The first call that needs them runs prepare() once: it reads the
// stations, matches the assignment's rows to the design file's records by cell number, and sets up
// a cache with a memory limit. weather() then goes from the record to a station index and to the
// cache, which calls load() for a station it does not hold. check() sends the stations through the
// same cache on several threads and reports in station order.
constexpr const char* kTableRole = "station table";
constexpr const char* kStoreRole = "weather store";
constexpr const char* kCellsRole = "assignment of the cells to stations";
// The same index stands for the same file here, in kFileRoles and in Station::files, and load()
// passes the files on in that order.
constexpr std::array<const char*, 3> kFileColumns{"precipitation", "temperature", "solar"};
constexpr std::array<const char*, 3> kFileRoles{"precipitation file", "temperature file",
                                                "solar radiation file"};
// Stations whose problems are told in full; the others are counted.
constexpr std::size_t kStationsListed = 10;
// The warnings found by prepare() count towards this limit too.
constexpr std::size_t kWarningsListed = 100;

// A station is known by its place in Prepared::stations: the record list, the cache and the
// store's read() all use that index, so the vector must keep its order once filled.
struct Station {
  std::string id;
  int line = 0;                      // of the station table (0: of a store)
  std::array<ClimateFile, 3> files;  // a table's: the three climate files
  std::size_t cells = 0;             // cells assigned to it
};

// from_chars() takes no plus sign, so one is removed first. The whole text must be used up: "+12"
// gives 12, while "12a", an empty text or a number too large for an int gives nothing.
std::optional<int> whole_number(std::string_view t) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  int v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// "412 kB", "118 MB".
std::string size_text(std::size_t bytes) {
  // Rounded to the nearest unit of 1024 bytes, or of 1024 times that from 10 MB up: 1536 bytes
  // give (1536 + 512) >> 10 = 2 kB.
  if (bytes < (std::size_t{10} << 20)) return std::to_string((bytes + 512) >> 10) + " kB";
  return std::to_string((bytes + (std::size_t{1} << 19)) >> 20) + " MB";
}

// Every line of a message after the first, indented under it.
std::string indented(const std::string& m) {
  std::string out;
  for (char c : m) {
    out += c;
    if (c == '\n') out += "  ";
  }
  return out;
}

// What the source reads once, before the first cell: the stations, the
// store, the station of every record of the design file, the cache.
struct Prepared {
  std::vector<Station> stations;
  std::unique_ptr<climate::WeatherStore> store;
  std::vector<std::int32_t> station_of_record;  // record - 1 -> station
  std::vector<std::string> warnings;
  std::unique_ptr<StationCache> cache;
};

class StationWeather final : public ClimateSource {
 public:
  explicit StationWeather(StationChoice c)
      : c_(std::move(c)), store_(is_weather_store(c_.climate)) {
    // Only the existence of the two paths is tested at construction, so that a mistyped one is
    // told at once; what they hold is read by prepare().
    for (const auto& [path, role] : {std::pair{c_.climate, store_ ? kStoreRole : kTableRole},
                                     std::pair{c_.cells, kCellsRole}}) {
      std::error_code ec;
      if (!fs::exists(path, ec))
        throw InputError("no " + std::string(role) + " '" + path + "'" +
                         (role == kCellsRole ? " (--climate-cells)" : " (--climate)"));
    }
    if (store_) climate::load_store_module();
  }

  ClimateDescription description() const override {
    // The order matters: open_station_weather() reads these four values back by position.
    return {store_ ? kWeatherStoreKind : kStationTableKind,
            {c_.climate, c_.cells, c_.design_path, std::to_string(c_.memory_bytes)}};
  }

  std::vector<ClimateFile> files() const override {
    const Prepared& p = prepared();
    std::vector<ClimateFile> f{{store_ ? kStoreRole : kTableRole, c_.climate, c_.climate},
                               {kCellsRole, c_.cells, c_.cells}};
    // The stations of a store have empty paths, so for a store the list ends with the two files
    // above.
    for (const Station& s : p.stations)
      for (const ClimateFile& file : s.files)
        if (!file.path.empty()) f.push_back(file);
    return f;
  }

  std::vector<std::string> check(int year_count) const override;

  // "weather of 384 stations (stations.csv)"; a table of one station:
  // "UP of stations.csv".
  std::string station_title() const override {
    const Prepared& p = prepared();
    const std::string file = fs::path(c_.climate).filename().string();
    if (p.stations.size() == 1) return p.stations.front().id + " of " + file;
    return "weather of " + std::to_string(p.stations.size()) + " stations (" + file + ")";
  }

  int station_count() const override { return static_cast<int>(prepared().stations.size()); }

  std::string usage() const override {
    const Prepared& p = prepared();
    const StationCache::Usage u = p.cache->usage();
    return "weather of " + std::to_string(p.stations.size()) +
           " stations: " + std::to_string(u.loads) + (u.loads == 1 ? " load" : " loads") +
           ", at most " + size_text(u.peak_bytes) + " held at once (limit " +
           size_text(u.limit_bytes) + ")";
  }

  std::vector<std::string> station_ids() const override {
    std::vector<std::string> ids;
    for (const Station& s : prepared().stations) ids.push_back(s.id);
    return ids;
  }

  // Takes effect as a station is loaded, so it must be set before the first weather() or check():
  // a station already held stays as it is.
  void change_weather(const ClimateDataChange& change) override { change_ = change; }

  std::shared_ptr<const ClimateData> weather(const ClimateCell& cell) const override {
    const Prepared& p = prepared();
    // A negative record wraps to a huge value here, but the test below looks at the signed number
    // first.
    const auto record = static_cast<std::size_t>(cell.record);
    if (cell.record < 1 || record > p.station_of_record.size())
      throw InputError("the weather of cell " + std::to_string(cell.cell) + ": record " +
                       std::to_string(cell.record) + " is not one of the " +
                       std::to_string(p.station_of_record.size()) + " records of " +
                       c_.design_path);
    return p.cache->get(static_cast<std::size_t>(p.station_of_record[record - 1]));
  }

 private:
  const Prepared& prepared() const {
    // Threads that come while prepare() runs wait for it. If it throws, the flag stays unset, the
    // error goes to the caller, and the next call tries again.
    std::call_once(once_, [this] { prepared_ = prepare(); });
    return *prepared_;
  }
  std::unique_ptr<Prepared> prepare() const;
  void read_table(Prepared& p, Problems& problems) const;
  void read_assignment(Prepared& p, Problems& problems) const;
  ClimateData load(const Prepared& p, std::size_t station) const;
  // "station up (stations.csv:3)", "station y3x7 of climate.nc".
  std::string station_place(const Station& s) const {
    return "station " + s.id +
           (s.line > 0 ? " (" + c_.climate + ":" + std::to_string(s.line) + ")"
                       : " of " + c_.climate);
  }

  // Declared before store_, whose initializer reads c_.climate.
  const StationChoice c_;
  const bool store_;
  ClimateDataChange change_;  // of every station as it is loaded; empty: none
  mutable std::once_flag once_;
  mutable std::unique_ptr<Prepared> prepared_;
};

void StationWeather::read_table(Prepared& p, Problems& problems) const {
  CsvRows rows(c_.climate, kTableRole,
               {"station", kFileColumns[0], kFileColumns[1], kFileColumns[2]});
  const std::size_t id = rows.column("station");
  std::array<std::size_t, 3> file{};
  for (std::size_t i = 0; i < 3; ++i) file[i] = rows.column(kFileColumns[i]);
  // The file names in the table are taken from the table's own folder, not from the run folder.
  const std::string folder = fs::path(c_.climate).parent_path().string();
  std::unordered_map<std::string, std::size_t> seen;
  while (rows.next()) {
    Station s;
    s.id = rows.cell(id);
    s.line = rows.line();
    bool ok = true;
    if (s.id.empty()) {
      rows.problems().add(rows.place() + ": station: empty, expected the station's identifier");
      ok = false;
    } else if (const auto [it, fresh] = seen.emplace(s.id, p.stations.size()); !fresh) {
      rows.problems().add(rows.place() + ": station " + s.id + " is also on line " +
                          std::to_string(p.stations[it->second].line) + ": one row per station");
      ok = false;
    }
    // All three columns are looked at even after an empty one, so that one reading of the table
    // tells every gap in a row.
    for (std::size_t i = 0; i < 3; ++i) {
      const std::string name(rows.cell(file[i]));
      if (name.empty()) {
        rows.problems().add(rows.place() + ": " + kFileColumns[i] + ": empty, expected the " +
                            kFileRoles[i] + " of station " + s.id);
        ok = false;
      }
      s.files[i] = {std::string(kFileRoles[i]) + " of station " + s.id, name,
                    join_path(folder, name)};
    }
    if (ok) p.stations.push_back(std::move(s));
  }
  // Told only when no row had a problem, since otherwise those problems already explain why there
  // is no station.
  if (p.stations.empty() && rows.problems().empty())
    rows.problems().add(c_.climate + ": no station below the header");
  if (!rows.problems().empty())
    problems.add(rows.problems().text("the " + std::string(kTableRole) + " " + c_.climate));
}

// Sorts the assignment's rows by cell number, then finds each design record's cell among them by
// binary search. A record without a row is a problem that stops the run; a row without a record
// only gives a warning.
void StationWeather::read_assignment(Prepared& p, Problems& problems) const {
  std::unordered_map<std::string, std::int32_t> index;
  index.reserve(p.stations.size());
  for (std::size_t i = 0; i < p.stations.size(); ++i)
    index.emplace(p.stations[i].id, static_cast<std::int32_t>(i));
  const std::string source =
      store_ ? "the weather store " + c_.climate : "the station table " + c_.climate;

  struct Assigned {
    int cell = 0;
    std::int32_t station = 0;
    int line = 0;
  };
  std::vector<Assigned> assigned;
  CsvRows rows(c_.cells, kCellsRole, {"cell", "station"});
  const std::size_t cell_column = rows.column("cell"), station_column = rows.column("station");
  Problems& bad = rows.problems();
  while (rows.next()) {
    const std::string_view cell_text = rows.cell(cell_column);
    const std::optional<int> cell = whole_number(cell_text);
    if (!cell) {
      bad.add(rows.place() + ": cell: expected a cell number of the design file, found '" +
              std::string(cell_text) + "'");
      continue;
    }
    const std::string station(rows.cell(station_column));
    const auto it = index.find(station);
    if (it == index.end()) {
      bad.add(rows.place() + ": cell " + std::to_string(*cell) + ": " +
              (station.empty() ? std::string("no station given")
                               : "station '" + station + "' is not in " + source));
      continue;
    }
    assigned.push_back({*cell, it->second, rows.line()});
  }
  std::sort(assigned.begin(), assigned.end(), [](const Assigned& a, const Assigned& b) {
    return a.cell != b.cell ? a.cell < b.cell : a.line < b.line;
  });
  for (std::size_t i = 1; i < assigned.size(); ++i)
    if (assigned[i].cell == assigned[i - 1].cell)
      bad.add(rows.place(assigned[i].line) + ": cell " + std::to_string(assigned[i].cell) +
              " is also assigned on line " + std::to_string(assigned[i - 1].line) +
              ": one station per cell");
  const bool rows_ok = bad.empty();
  if (!rows_ok) problems.add(bad.text("the " + std::string(kCellsRole) + " " + c_.cells));

  // The station of every record of the design file.
  std::vector<DesignCell> cells;
  try {
    // Read even when the assignment has bad rows, so that an error in the design file is told in
    // the same run.
    cells = read_design_cells(c_.design_path, false);
  } catch (const InputError& e) {
    problems.add(e.what());
    return;
  }
  // With rows left out, their cells would be reported as having no station, which would only
  // repeat the first problem in a misleading way.
  if (!rows_ok) return;
  Problems missing;
  // The entries start at 0, which is also the index of the first station. A record left without a
  // station keeps that 0, but it is reported as missing and prepare() then throws, so the 0 is
  // never used.
  p.station_of_record.resize(cells.size());
  std::vector<char> used(assigned.size(), 0);
  for (std::size_t r = 0; r < cells.size(); ++r) {
    // Gives the first row whose cell is not below the one sought, which may be a higher cell or
    // the end, hence the test for equality after it.
    const auto it = std::lower_bound(assigned.begin(), assigned.end(), cells[r].number,
                                     [](const Assigned& a, int cell) { return a.cell < cell; });
    if (it == assigned.end() || it->cell != cells[r].number) {
      missing.add("cell " + std::to_string(cells[r].number) + " (record " + std::to_string(r + 1) +
                  ", line " + std::to_string(cells[r].line) + ")");
      continue;
    }
    p.station_of_record[r] = it->station;
    used[static_cast<std::size_t>(it - assigned.begin())] = 1;
    ++p.stations[static_cast<std::size_t>(it->station)].cells;
  }
  if (!missing.empty())
    problems.add(missing.text(c_.cells + ": cells of the soil and design file " + c_.design_path +
                              " that the assignment gives no station"));
  const auto unused = static_cast<std::size_t>(std::count(used.begin(), used.end(), 0));
  if (unused > 0) {
    // The rows are in order of cell, so this is the unused row with the lowest cell number, not
    // the one that comes first in the file.
    const auto first = std::find(used.begin(), used.end(), 0) - used.begin();
    p.warnings.push_back(rows.place(assigned[static_cast<std::size_t>(first)].line) + ": " +
                         std::to_string(unused) + (unused == 1 ? " cell" : " cells") +
                         " of the assignment, the first cell " +
                         std::to_string(assigned[static_cast<std::size_t>(first)].cell) +
                         ", are in no record of the soil and design file " + c_.design_path);
  }
}

std::unique_ptr<Prepared> StationWeather::prepare() const {
  auto p = std::make_unique<Prepared>();
  Problems problems;
  if (store_) {
    p->store = std::make_unique<climate::WeatherStore>(c_.climate);
    for (const std::string& id : p->store->stations()) p->stations.push_back({id, 0, {}, 0});
  } else {
    read_table(*p, problems);
  }
  // Skipped when the table had problems: the stations of its bad rows are absent, and every cell
  // assigned to one would be reported in turn.
  if (problems.empty()) read_assignment(*p, problems);
  if (!problems.empty())
    throw InputError(problems.text("the weather of the cells (--climate " + c_.climate +
                                   ", --climate-cells " + c_.cells + ")"));
  // The loader keeps a reference to this object, which stays at its address when the unique_ptr is
  // moved into prepared_. It is handed to load() directly, so loading does not go through
  // prepared().
  const Prepared& held = *p;
  p->cache = std::make_unique<StationCache>(
      p->stations.size(), c_.memory_bytes,
      [this, &held](std::size_t station) { return load(held, station); });
  return p;
}

ClimateData StationWeather::load(const Prepared& p, std::size_t station) const {
  const Station& s = p.stations[station];
  try {
    ClimateData c;
    if (!p.store) {
      c = load_climate(s.files[0].path, s.files[1].path, s.files[2].path);
    } else {
      const climate::StationTexts t = p.store->read(station);
      // The texts of a store get names made of the store's path and a file name, so that an error
      // in them reads like one in a climate file.
      const std::string at = c_.climate + ": ";
      c = load_climate(
          layout::TextFile(at + climate::precipitation_file_name(s.id), t.precipitation),
          layout::TextFile(at + climate::temperature_file_name(s.id), t.temperature),
          layout::TextFile(at + climate::solar_file_name(s.id), t.solar));
    }
    // Done at every load, so a station that was dropped and is loaded again is changed again, from
    // its unchanged source.
    if (change_) change_(c, s.id);
    return c;
  } catch (const InputError& e) {
    // The station is put before the message, and the lines after the first are indented under it.
    // Errors of other types pass through as they are.
    throw InputError(station_place(s) + ": " + indented(e.what()));
  }
}

// What the check of one station found.
struct StationCheck {
  bool checked = false;
  std::string error;                  // empty: none
  std::vector<std::string> warnings;  // of today's checks of its files
  // Block b takes its year from parsed line b * 37 - 1, counted from 0: 36 for the first block, 73
  // for the second. The list has an entry for each year of the run.
  std::vector<int> years;             // of the blocks the run uses
};

std::vector<std::string> StationWeather::check(int year_count) const {
  const Prepared& p = prepared();
  // Every station loaded and checked, on the run's threads (a store's
  // stations are read one at a time, their texts parsed and checked at
  // once); what was found is then told in the stations' order.
  std::vector<StationCheck> found(p.stations.size());
  // Each worker takes the next index from this counter, so each entry of `found` is written by one
  // thread only and needs no lock.
  std::atomic<std::size_t> next = 0;
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto work = [&] {
    for (std::size_t i; (i = next++) < p.stations.size();) {
      const Station& s = p.stations[i];
      if (s.cells == 0 && p.store) continue;  // a store holds what others' cells need too
      StationCheck& f = found[i];
      // Set before the loading, so that a station that fails is reported and not passed over as
      // unchecked.
      f.checked = true;
      try {
        // Declared outside the inner try so that its handler can tell the two cases apart: with c
        // empty the load failed and its message already names the station, with c set the check
        // failed and the name must be added.
        std::shared_ptr<const ClimateData> c;
        try {
          c = p.cache->get(i);  // a station that cannot be loaded names itself
          for (std::string& w : check_climate(*c, year_count))
            f.warnings.push_back(station_place(s) + ": " + std::move(w));
        } catch (const InputError& e) {
          f.error = c ? station_place(s) + ": " + indented(e.what()) : std::string(e.what());
          continue;
        }
        // The year of a block is that of its last line; every station
        // holds the blocks the run uses once checked.
        for (int b = 1; b <= year_count; ++b)
          f.years.push_back(c->precip_lines.lines[static_cast<std::size_t>(b * 37 - 1)].year);
      } catch (...) {
        // An exception that left a thread's function would end the program, so the first one is
        // kept and thrown again once the threads have been joined.
        const std::lock_guard<std::mutex> lk(failure_lock);
        if (!failure) failure = std::current_exception();
        // Makes the other workers stop when they next take an index; the stations they are working
        // on are still finished.
        next = p.stations.size();
      }
    }
  };
  {
    std::vector<std::thread> helpers;
    // At least one thread and no more than there are stations. The calling thread works too, so 4
    // threads with 10 stations start 3 helpers.
    const std::size_t threads = std::min(std::max<std::size_t>(c_.threads, 1), p.stations.size());
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    // After the joins the results and the kept exception can be read without a lock.
    for (std::thread& t : helpers) t.join();
  }
  if (failure) std::rethrow_exception(failure);

  std::vector<std::string> warnings = p.warnings;
  std::size_t unlisted_warnings = 0;
  auto warn = [&](std::string w) {
    if (warnings.size() < kWarningsListed)
      warnings.push_back(std::move(w));
    else
      ++unlisted_warnings;
  };
  std::vector<std::string> errors;
  std::size_t failed = 0;
  std::vector<std::string> idle;  // stations of a table that no cell uses
  // The years of the first station's blocks the run uses, to compare.
  const StationCheck* first = nullptr;
  std::string first_id;
  // Only the first station that differs is told, so that one odd reference station does not give a
  // warning for each of the others. The reference is the first station checked without an error.
  bool years_differ = false;
  for (std::size_t i = 0; i < p.stations.size(); ++i) {
    const Station& s = p.stations[i];
    StationCheck& f = found[i];
    if (!f.checked) continue;
    if (s.cells == 0) idle.push_back(s.id);
    if (!f.error.empty()) {
      // The messages stop at kStationsListed, while the count goes on for the closing line of the
      // error.
      if (errors.size() < kStationsListed) errors.push_back(std::move(f.error));
      ++failed;
      continue;
    }
    for (std::string& w : f.warnings) warn(std::move(w));
    if (first == nullptr) {
      first = &f;
      first_id = s.id;
    } else if (f.years != first->years && !years_differ) {
      years_differ = true;
      // The search needs no bound: both lists have year_count entries and are known to differ.
      // With 1990, 1991 against 1990, 1992 it stops at index 1, told as block 2.
      std::size_t b = 0;
      while (f.years[b] == first->years[b]) ++b;
      warn(station_place(s) + ": year block " + std::to_string(b + 1) + " is year " +
           std::to_string(f.years[b]) + ", that of station " + first_id + " is year " +
           std::to_string(first->years[b]) +
           ": each cell is simulated over the years of its own station (the maps take their "
           "years from the first cell)");
    }
  }
  if (!idle.empty()) {
    // At most two stations are named, with "..." standing for the others.
    std::string w = c_.climate + ": " + std::to_string(idle.size()) +
                    (idle.size() == 1 ? " station is" : " stations are") + " assigned no cell (" +
                    idle.front();
    if (idle.size() > 1) w += ", " + idle[1];
    if (idle.size() > 2) w += ", ...";
    warn(w + "); checked all the same");
  }
  // Added directly, as warn() would only count it among the unlisted; the list can so be one
  // longer than kWarningsListed.
  if (unlisted_warnings > 0)
    warnings.push_back("(" + std::to_string(unlisted_warnings) +
                       " more warnings of the stations not listed)");
  // The warnings are returned only when every checked station passed; otherwise the error below
  // takes their place.
  if (failed == 0) return warnings;
  std::string m = "the weather of the cells (--climate " + c_.climate +
                  "): " + std::to_string(failed) + (failed == 1 ? " station" : " stations") +
                  " with problems:";
  for (const std::string& e : errors) m += "\n  " + indented(e);
  if (failed > errors.size())
    m += "\n  and " + std::to_string(failed - errors.size()) + " more stations with problems";
  throw InputError(m);
}

}  // namespace

bool is_weather_store(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  in.read(head, sizeof head);
  // Only the bytes really read are compared, so a file that is shorter than a signature, or cannot
  // be opened, matches none and is taken for a table.
  const std::string_view h(head, static_cast<std::size_t>(in.gcount()));
  // HDF5 (NetCDF-4) and classic NetCDF signatures.
  return h.starts_with("\x89HDF\r\n\x1a\n") || h.starts_with("CDF\x01") ||
         h.starts_with("CDF\x02") || h.starts_with("CDF\x05");
}

std::unique_ptr<ClimateSource> open_station_weather(const StationChoice& choice) {
  return std::make_unique<StationWeather>(choice);
}

std::unique_ptr<ClimateSource> open_station_weather(const ClimateDescription& d) {
  // The kind only has to be one of the two: whether the file is a store is found again from its
  // first bytes by the constructor.
  if ((d.kind != kStationTableKind && d.kind != kWeatherStoreKind) || d.values.size() != 4)
    throw InputError("not the description of the weather of stations ('" + d.kind + "', " +
                     std::to_string(d.values.size()) + " values)");
  // The number of threads is not in the description, so it keeps the default of StationChoice.
  StationChoice c{d.values[0], d.values[1], d.values[2]};
  std::size_t bytes = 0;
  const std::string& m = d.values[3];
  const auto [end, ec] = std::from_chars(m.data(), m.data() + m.size(), bytes);
  // The whole text must be a number that fits; an empty text, a sign or a trailing unit is
  // refused.
  if (ec != std::errc() || end != m.data() + m.size())
    throw InputError("the weather of stations: a memory limit that is no number ('" + m + "')");
  c.memory_bytes = bytes;
  return std::make_unique<StationWeather>(c);
}

}  // namespace lysim
