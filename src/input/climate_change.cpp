// Climate-change scenarios: the table of monthly changes and the climate
// source that applies them.
#include "input/climate_change.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <string_view>
#include <utility>

#include "base/errors.hpp"
#include "base/message_number.hpp"
#include "base/problems.hpp"
#include "input/csv_rows.hpp"
#include "input/station_files.hpp"

namespace lysim {
namespace {

constexpr const char* kRole = kClimateChangeRole;
// The order matters: index 0 is the month and indices 1 to 3 are the values, which the constructor
// and summary() reach as kColumns[i + 1] or by index, with i == 1 taken to be the temperature
// offset.
constexpr std::array<std::string_view, 4> kColumns{"month", "precipitation_factor",
                                                   "temperature_offset", "solar_factor"};
constexpr std::string_view kStationColumn = "station";
// Stations whose problems are told by name; the others are counted.
constexpr std::size_t kStationsListed = 10;

std::string header_text() {
  std::string h;
  for (std::string_view c : kColumns) h += (h.empty() ? "" : ",") + std::string(c);
  return h;
}

// The float nearest the decimal text `t` (a leading '+' taken), when it is
// a finite number from `low` to `high`.
std::optional<float> number_in(std::string_view t, double low, double high) {
  // std::from_chars accepts a minus sign but no plus sign, so "+1.5" would be refused without
  // this.
  if (t.starts_with('+')) t.remove_prefix(1);
  float v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The parse must end at the end of the text, so "1.5x" is refused. std::from_chars also reads
  // "nan" and "inf"; a NaN would pass both range comparisons, hence the test for a finite value.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v) ||
      v < low || v > high)
    return std::nullopt;
  return v;
}

std::optional<int> month_in(std::string_view t) {
  if (t.starts_with('+')) t.remove_prefix(1);
  int m = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), m);
  // The whole cell must be an integer: "03" gives 3, while "3.0" stops at the point and is
  // refused.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || m < 1 || m > 12)
    return std::nullopt;
  return m;
}

// The shortest text that reads back as `v` ("1.15", "-0.5", "2").
std::string float_text(float v) {
  char b[32];
  const auto [end, ec] = std::to_chars(b, b + sizeof b, v);
  return ec == std::errc() ? std::string(b, end) : message_number(v);
}

// Words a list for messages: {3} gives "month 3", {3, 4} gives "months 3, 4".
std::string month_list(const std::vector<int>& months) {
  std::string t;
  for (int m : months) t += (t.empty() ? "" : ", ") + std::to_string(m);
  return (months.size() == 1 ? "month " : "months ") + t;
}

// The months that `own` and then `common` leave without a row.
std::vector<int> missing_months(const MonthRows* own, const MonthRows& common) {
  std::vector<int> missing;
  for (std::size_t m = 0; m < 12; ++m)
    if (!(own && (*own)[m]) && !common[m]) missing.push_back(static_cast<int>(m) + 1);
  return missing;
}

}  // namespace

// Reads the whole table and gathers its problems, to throw them together at the end. Afterwards a
// table without a station column is known to hold all twelve months in common_; with one, gaps are
// possible and are looked for by station_problems() and months_of().
ClimateChangeTable::ClimateChangeTable(const std::string& path) : path_(path) {
  CsvRows rows(path, kRole, {kColumns.begin(), kColumns.end()});
  Problems& bad = rows.problems();
  const std::vector<std::string>& header = rows.header();
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string& name = header[i];
    const bool known = name == kStationColumn ||
                       std::find(kColumns.begin(), kColumns.end(), name) != kColumns.end();
    // Searching only the names before position i reports a repeated column at its second place,
    // not its first. Cells are later found by name, so the columns may stand in any order.
    if (!known || std::find(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(i),
                            name) != header.begin() + static_cast<std::ptrdiff_t>(i))
      bad.add(rows.place() + ": column " + std::to_string(i + 1) + " '" + name + "': " +
              (known ? "named twice" : "not a column of the table") + "; expected the header '" +
              header_text() + "', with a column 'station' for rows of single stations");
  }
  station_column_ = std::find(header.begin(), header.end(), kStationColumn) != header.end();
  const std::size_t month_column = rows.column(kColumns[0]);
  std::array<std::size_t, 3> value_column{};
  for (std::size_t i = 0; i < 3; ++i) value_column[i] = rows.column(kColumns[i + 1]);
  // The 0 is a filler: the index is used only when station_column_ is set.
  const std::size_t station_column = station_column_ ? rows.column(kStationColumn) : 0;

  std::map<std::pair<std::string, int>, int> line_of;  // (station, month) -> line
  int row_count = 0;
  while (rows.next()) {
    ++row_count;
    // A bad cell does not end the row: the remaining cells are still checked, so that one run
    // tells of all of them.
    bool ok = true;
    const std::optional<int> month = month_in(rows.cell(month_column));
    if (!month) {
      bad.add(rows.place() + ": month: expected a month 1 to 12, found '" +
              std::string(rows.cell(month_column)) + "'");
      ok = false;
    }
    std::array<float, 3> v{};
    for (std::size_t i = 0; i < 3; ++i) {
      const bool offset = i == 1;
      const double low = offset ? -kMaxTemperatureOffset : 0;
      const double high = offset ? kMaxTemperatureOffset : kMaxClimateFactor;
      const std::optional<float> x = number_in(rows.cell(value_column[i]), low, high);
      if (x) {
        v[i] = *x;
        continue;
      }
      bad.add(rows.place() + ": " + std::string(kColumns[i + 1]) + ": expected a number from " +
              message_number(low) + " to " + message_number(high) +
              (offset ? " (degrees C, added to the daily mean temperature)"
                      : " (the daily values are multiplied by it)") +
              ", found '" + std::string(rows.cell(value_column[i])) + "'");
      ok = false;
    }
    // A row with a bad cell is dropped whole, before it enters line_of, so a later good row for
    // the same month is not called a duplicate.
    if (!ok) continue;
    // Empty both when the table has no station column and when the cell is blank; either way the
    // row counts for the stations in common.
    const std::string station = station_column_ ? std::string(rows.cell(station_column)) : "";
    // emplace keeps the first entry, so a third row for the same month also names the line of the
    // first one, and the values of the first row stand.
    const auto [at, fresh] = line_of.emplace(std::pair{station, *month}, rows.line());
    if (!fresh) {
      bad.add(
          rows.place() + ": month " + std::to_string(*month) +
          (station.empty() ? std::string(" (a row without a station)") : " of station " + station) +
          " is also on line " + std::to_string(at->second) + ": one row per month");
      continue;
    }
    MonthRows& r = station.empty() ? common_ : own_[station];
    // Keeps the line of the station's first accepted row, which station_problems() cites.
    if (!station.empty()) station_line_.emplace(station, rows.line());
    const MonthChange c{v[0], v[1], v[2]};
    r[static_cast<std::size_t>(*month - 1)] = c;
    // One accepted row that differs from the default MonthChange turns this false for good,
    // whichever station it belongs to.
    identity_ = identity_ && c == MonthChange{};
  }
  if (row_count == 0 && bad.empty())
    bad.add(path + ": no row below the header; expected twelve rows, months 1 to 12");
  // Gaps are judged only when nothing else is wrong, since a refused row leaves its month empty
  // and would be reported twice. With a station column they can't be judged yet: the run's
  // stations are not known here.
  if (!station_column_ && bad.empty()) {
    const std::vector<int> missing = missing_months(nullptr, common_);
    if (!missing.empty())
      bad.add(path + ": no row for " + month_list(missing) +
              ": the table needs a row for each month 1 to 12");
  }
  if (!bad.empty()) throw InputError(bad.text("the " + std::string(kRole) + " " + path));
}

// Builds the twelve months of one station. An own row replaces the common row of that month
// entirely, the two are not combined: common July 1.1 and +2 with an own July of 0.9 and 0 gives
// 0.9 and 0.
WeatherChange ClimateChangeTable::months_of(const std::string& station) const {
  const auto own = own_.find(station);
  const MonthRows* rows = own == own_.end() ? nullptr : &own->second;
  const std::vector<int> missing = missing_months(rows, common_);
  // Past this test each month has an own or a common row, which the dereference of common_[m] in
  // the loop relies on.
  if (!missing.empty())
    throw InputError(path_ + ": station " + station + " has no row for " + month_list(missing));
  WeatherChange w;
  w.file = path_;
  for (std::size_t m = 0; m < 12; ++m) {
    const MonthChange c = rows && (*rows)[m] ? *(*rows)[m] : *common_[m];
    // MonthRows counts months from 0, the arrays of WeatherChange are indexed by the month number
    // 1 to 12.
    const int month = static_cast<int>(m) + 1;
    w.precipitation_factor[month] = c.precipitation_factor;
    w.temperature_offset[month] = c.temperature_offset;
    w.solar_factor[month] = c.solar_factor;
  }
  return w;
}

// Compares the table with the run's stations and returns the problems as texts, leaving it to the
// caller to throw. Empty `ids` stands for weather that has no station names.
std::vector<std::string> ClimateChangeTable::station_problems(
    const std::vector<std::string>& ids) const {
  std::vector<std::string> problems;
  if (ids.empty()) {
    // Without a station column there is nothing left to test, as the constructor has already
    // required all twelve months.
    if (station_column_)
      problems.push_back(path_ +
                         ": the table has a station column, but the run's weather is that of "
                         "one station, the three climate files of OUTPARAM.DAT: rows of single "
                         "stations need the stations of a table or a weather store "
                         "(--climate); leave the column out");
    return problems;
  }
  const std::set<std::string> run(ids.begin(), ids.end());
  // Rows for a station outside the run are refused, so a mistyped name does not go unnoticed.
  for (const auto& [station, line] : station_line_)
    if (run.count(station) == 0)
      problems.push_back(path_ + ":" + std::to_string(line) + ": station '" + station +
                         "' is not one of the run's " + std::to_string(ids.size()) +
                         " stations (--climate)");
  std::size_t lacking = 0;
  std::string listed;
  for (const std::string& id : ids) {
    const auto own = own_.find(id);
    const std::vector<int> missing =
        missing_months(own == own_.end() ? nullptr : &own->second, common_);
    if (missing.empty()) continue;
    // The count rises for each lacking station, but only the first ten are named: with 12 lacking,
    // the message says 12, lists ten and ends in "; ...".
    if (++lacking <= kStationsListed)
      listed += (listed.empty() ? "" : "; ") + ("station " + id + ": " + month_list(missing));
  }
  if (lacking > 0)
    problems.push_back(path_ + ": " + std::to_string(lacking) +
                       (lacking == 1 ? " station has" : " stations have") +
                       " no row for some month, neither of its own nor without a station (" +
                       listed + (lacking > kStationsListed ? "; ..." : "") +
                       "): every station needs the twelve months 1 to 12");
  return problems;
}

// Writes out the months in effect, for the common rows and for each station with rows.
// open_climate_change() compares this text to detect a changed table, so it must keep every value
// exactly; float_text() does so, where rounded numbers could hide a small edit.
std::string ClimateChangeTable::summary() const {
  auto months = [&](const MonthRows* own) {
    std::array<std::string, 3> t;
    const std::array<std::string_view, 3> names{kColumns[1], kColumns[2], kColumns[3]};
    for (std::size_t i = 0; i < 3; ++i) {
      t[i] = std::string(names[i]);
      for (std::size_t m = 0; m < 12; ++m) {
        // A station's part shows its own row where there is one and the common row otherwise, as
        // months_of() chooses; a month with neither is written "-".
        const std::optional<MonthChange>& c = own && (*own)[m] ? (*own)[m] : common_[m];
        const float x = !c       ? 0.0f
                        : i == 0 ? c->precipitation_factor
                        : i == 1 ? c->temperature_offset
                                 : c->solar_factor;
        t[i] += " " + (c ? float_text(x) : std::string("-"));
      }
    }
    return t[0] + "; " + t[1] + "; " + t[2];
  };
  std::vector<std::string> parts;
  if (std::any_of(common_.begin(), common_.end(),
                  [](const std::optional<MonthChange>& c) { return c.has_value(); }))
    parts.push_back(months(nullptr));
  for (const auto& [station, rows] : own_)
    parts.push_back("station " + station + ": " + months(&rows));
  std::string s = path_ + ":";
  for (std::size_t i = 0; i < parts.size(); ++i) s += (i == 0 ? " " : "; ") + parts[i];
  return s;
}

namespace {

// Wraps another source and hands it the table's change as a callback; the remaining calls are
// passed on, with the table added to the description, the file list and the checks.
class ClimateChangeSource final : public ClimateSource {
 public:
  ClimateChangeSource(std::unique_ptr<ClimateSource> inner, const std::string& path)
      : inner_(std::move(inner)), table_(std::make_shared<const ClimateChangeTable>(path)) {
    // This kind has no station names, so a station column can be refused at once. With empty ids
    // station_problems() returns at most one text, so front() is the whole answer.
    if (inner_->description().kind == kStationFilesKind) {
      const std::vector<std::string> problems = table_->station_problems({});
      if (!problems.empty()) throw InputError(problems.front());
    }
    // The callback captures the shared table, not `this`: inner_ is destroyed after table_, and
    // the captured pointer keeps the table alive as long as the callback exists.
    inner_->change_weather([table = table_](ClimateData& c, const std::string& station) {
      change_climate(c, table->months_of(station));
    });
  }

  ClimateDescription description() const override {
    const ClimateDescription inner = inner_->description();
    // The order is a format that open_climate_change() reads back: table path, summary, inner
    // kind, then the inner source's values.
    ClimateDescription d{kClimateChangeKind, {table_->path(), table_->summary(), inner.kind}};
    d.values.insert(d.values.end(), inner.values.begin(), inner.values.end());
    return d;
  }

  std::vector<ClimateFile> files() const override {
    std::vector<ClimateFile> f = inner_->files();
    f.push_back({kRole, table_->path(), table_->path()});
    return f;
  }

  std::vector<std::string> check(int year_count) const override {
    // The table is matched with the stations before the inner check runs, so its gaps are reported
    // in full rather than through the first months_of() that throws.
    const std::vector<std::string> problems = table_->station_problems(inner_->station_ids());
    if (!problems.empty()) {
      if (problems.size() == 1) throw InputError(problems.front());
      std::string m = "the " + std::string(kRole) + " " + table_->path() + ": " +
                      std::to_string(problems.size()) + " problems:";
      for (const std::string& p : problems) m += "\n  " + p;
      throw InputError(m);
    }
    try {
      return inner_->check(year_count);
    } catch (const InputError& e) {
      // With an identity table the values are as the files hold them, so the message stands;
      // otherwise the reader is told that the values named may differ from those in the files.
      if (table_->identity()) throw;
      throw InputError(std::string(e.what()) + "\n  (the weather as changed by the " + kRole + " " +
                       table_->path() + ")");
    }
  }

  std::string station_title() const override { return inner_->station_title(); }
  int station_count() const override { return inner_->station_count(); }
  std::string usage() const override { return inner_->usage(); }
  std::vector<std::string> station_ids() const override { return inner_->station_ids(); }
  std::string weather_change() const override {
    return table_->identity() ? std::string() : table_->summary();
  }
  // No change is applied here: that is left to the callback given to inner_ in the constructor.
  std::shared_ptr<const ClimateData> weather(const ClimateCell& cell) const override {
    return inner_->weather(cell);
  }

  const ClimateChangeTable& table() const { return *table_; }

 private:
  std::unique_ptr<ClimateSource> inner_;
  std::shared_ptr<const ClimateChangeTable> table_;
};

}  // namespace

std::unique_ptr<ClimateSource> open_climate_change(std::unique_ptr<ClimateSource> inner,
                                                   const std::string& table_path) {
  return std::make_unique<ClimateChangeSource>(std::move(inner), table_path);
}

// Rebuilds the source from what description() gave. Three values are the least possible, since the
// inner source may have none of its own.
std::unique_ptr<ClimateSource> open_climate_change(const ClimateDescription& d) {
  if (d.kind != kClimateChangeKind || d.values.size() < 3)
    throw InputError("not the description of a climate change ('" + d.kind + "', " +
                     std::to_string(d.values.size()) + " values)");
  // Values {p, s, k, a, b} give an inner description of kind k with values {a, b}.
  const ClimateDescription inner{d.values[2], {d.values.begin() + 3, d.values.end()}};
  // Held as the concrete type because table() is not part of the ClimateSource interface.
  auto source = std::make_unique<ClimateChangeSource>(open_climate_source(inner), d.values[0]);
  // The table is read again here: it must be the one the run started with.
  if (source->table().summary() != d.values[1])
    throw InputError("the " + std::string(kRole) + " " + d.values[0] +
                     " changed since the run started");
  return source;
}

}  // namespace lysim
