// The tables of the design builder: a small CSV reader with named columns,
// the profiles and surface tables, the site file, and the record field each
// column fills.
#include "maps/tables.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <set>

#include "base/errors.hpp"
#include "input/design_fields.hpp"

namespace lysim::design {
namespace {

// Reads text tables and key = value files into typed records, and gathers what is wrong so that a
// user sees many problems in one InputError. read_lines keeps the line numbers, read_csv checks
// header and cell counts, and RowReader turns cells into numbers. Each stage throws its problems
// before the next begins, so later steps can rely on columns, keys and row lengths. Failed numbers
// become 0 for the moment, but such records are not returned. At most this many problems are
// listed for a file; the rest are counted.
constexpr std::size_t kMaxListed = 100;

// The problems of one file, thrown together.
class Problems {
 public:
  explicit Problems(std::string title) : title_(std::move(title)) {}
  // Only stores the message; nothing is reported until throw_if_any() is called, so each stage
  // must end with that call.
  void add(std::string m) {
    if (list_.size() < kMaxListed)
      list_.push_back(std::move(m));
    else
      ++unlisted_;
  }
  bool empty() const { return list_.empty(); }
  // Does nothing without problems. With 130 of them the message has the title, 100 indented lines
  // and a note of 30 more.
  void throw_if_any() const {
    if (list_.empty()) return;
    std::string msg = title_;
    for (const std::string& m : list_) msg += "\n  " + m;
    if (unlisted_ > 0) msg += "\n  (" + std::to_string(unlisted_) + " more problems not listed)";
    throw InputError(msg);
  }

 private:
  std::string title_;
  std::vector<std::string> list_;
  std::size_t unlisted_ = 0;
};

// Returns a view into the caller's text, so that text must outlive it. The carriage return is
// dropped at the end because files are opened in binary mode and may have Windows line ends.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Gives one cell more than there are commas, empty ones included: "7, 2,," becomes "7", "2", ""
// and "". Quotes have no special meaning, so a cell cannot contain a comma.
std::vector<std::string> split_commas(std::string_view line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    // For the last cell comma is npos; the length is then larger than what is left and substr
    // stops at the end of the line.
    cells.emplace_back(trim(line.substr(start, comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return cells;
}

// Blank lines and comment lines are left out but still counted, so the number kept with each line
// is the one an editor shows.
std::vector<std::pair<int, std::string>> read_lines(const std::string& path,
                                                    std::string_view role) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw InputError(std::string(role) + " " + path + ": cannot be opened for reading");
  std::vector<std::pair<int, std::string>> lines;
  std::string line;
  int n = 0;
  while (std::getline(f, line)) {
    ++n;
    // A UTF-8 byte order mark, as some spreadsheet programs write, would otherwise become part of
    // the first column's name and make it unknown.
    if (n == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == '#') continue;
    lines.emplace_back(n, std::string(t));
  }
  // The loop ends in the same way at the end of the file and on a read error; only bad() tells a
  // half-read file from a complete one.
  if (f.bad()) throw InputError(std::string(role) + " " + path + ": read error");
  return lines;
}

std::string join(const std::vector<std::string_view>& names) {
  std::string s;
  for (std::string_view n : names) {
    if (!s.empty()) s += ',';
    s += n;
  }
  return s;
}

// ---- numbers --------------------------------------------------------------

// A whole number, the whole text.
std::optional<int> to_int(std::string_view t) {
  int v = 0;
  // from_chars takes a minus sign but no plus sign, so a leading plus is removed first.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The number must use up the whole text: "12.5" stops at the point and is refused, as is "3 cm".
  // A value too large for int comes back as an error code, not cut off.
  if (ec != std::errc() || p != t.data() + t.size() || t.empty()) return std::nullopt;
  return v;
}

// A real as the soil and design file holds it: rounded once to 32 bits, as
// the run reads its fixed-column fields. Not finite: no value.
std::optional<float> to_real(std::string_view t) {
  float v = 0;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  // Parsed straight to float; going through double would round twice and could differ in the last
  // bit.
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // from_chars also accepts "inf" and "nan", so finiteness needs a test of its own.
  if (ec != std::errc() || p != t.data() + t.size() || t.empty() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

// ---- the columns and the record's fields -----------------------------------

// Each column of the tables and key of the site file, with the name of the
// record field it fills.
struct ColumnField {
  std::string_view column;
  std::string_view field;
};
// The second text must match a name in kCellFields or kLayerFields letter for letter, as
// field_named compares them. "class" and "layer" are absent since they say where a row belongs and
// fill no field.
constexpr std::array<ColumnField, 18> kColumnFields{{
    {"type", "type"},
    {"thickness_cm", "thickness"},
    {"porosity", "porosity"},
    {"field_capacity", "field capacity"},
    {"wilting_point", "wilting point"},
    {"conductivity_cm_s", "conductivity"},
    {"drain_length_m", "drainage length"},
    {"drain_slope_pct", "drainage slope"},
    {"max_leaf_area_index", "maximum leaf area index"},
    {"evap_zone_depth_cm", "evaporative zone depth"},
    {"curve_number", "curve number"},
    {"wind_speed_kmh", "wind speed"},
    {"humidity_q1", "humidity of quarter 1"},
    {"humidity_q2", "humidity of quarter 2"},
    {"humidity_q3", "humidity of quarter 3"},
    {"humidity_q4", "humidity of quarter 4"},
    {"growing_season_start", "growing season start"},
    {"growing_season_end", "growing season end"},
}};

// Looks through the cell fields before the layer fields and returns a pointer into those tables,
// or null when the name is in neither.
const Field* field_named(std::string_view name) {
  for (const Field& f : kCellFields)
    if (name == f.name) return &f;
  for (const Field& f : kLayerFields)
    if (name == f.name) return &f;
  return nullptr;
}

// ---- readers of the tables' cells -----------------------------------------

struct RowReader {
  // The reader refers to table, row and problem list without owning them, so it must not outlive
  // them. One is made per row, which starts ok afresh.
  const CsvTable& t;
  const CsvTable::Row& row;
  std::string where;  // "profiles.csv:14: class 7, layer 2, "
  Problems& problems;
  bool ok = true;

  const std::string& cell(std::string_view column) const {
    // column() gives -1 for a missing column, which is no valid index. Only columns that read_csv
    // required may be asked for; its check of cell counts makes the index fit the row.
    return row.cells[static_cast<std::size_t>(t.column(column))];
  }
  void fail(std::string_view column, const std::string& what) {
    problems.add(where + std::string(column) + ": " + what);
    // Stays false for the rest of the row, so a caller can read several cells and test once.
    ok = false;
  }
  // On a failure the problem is noted and 0 returned; the caller has to look at ok before it
  // relies on the value.
  int integer(std::string_view column) {
    const std::string& c = cell(column);
    if (const auto v = to_int(c)) return *v;
    fail(column, c.empty() ? "empty, expected a whole number"
                           : "expected a whole number, found '" + c + "'");
    return 0;
  }
  // A real; an empty cell is `blank` when given, else a problem.
  float real(std::string_view column, std::optional<float> blank = {}) {
    const std::string& c = cell(column);
    // Only an empty cell takes the blank value. Text that is not a number is a problem even where
    // the cell could have been left empty.
    if (c.empty() && blank) return *blank;
    const auto v = to_real(c);
    if (!v) {
      fail(column, c.empty() ? "empty, expected a number" : "expected a number, found '" + c + "'");
      return 0;
    }
    return *v;
  }
};

std::string file_line(const CsvTable& t, int line) {
  return t.file + ":" + std::to_string(line) + ": ";
}

// The layers of a profile: 1 to n, at most 20.
void check_profile(const std::string& file, int cls, const Profile& p, Problems& problems) {
  const std::string where =
      file + ":" + std::to_string(p.first_line) + ": class " + std::to_string(cls) + ": ";
  const int n = static_cast<int>(p.layers.size());
  if (n > kMaxLayers) {
    problems.add(where + std::to_string(n) + " layers; a profile holds at most " +
                 std::to_string(kMaxLayers));
    return;
  }
  // Expects the layers sorted by number. Layers 1, 2, 2, 3 fail at k = 3, where 2 is found. It
  // stops there, since one gap or repeat shifts the layers after it and would be reported again
  // for each.
  for (int k = 1; k <= n; ++k)
    if (p.layers[static_cast<std::size_t>(k - 1)].layer != k) {
      problems.add(where + "layers must be numbered 1 to " + std::to_string(n) +
                   " without gaps or repeats; found layer " +
                   std::to_string(p.layers[static_cast<std::size_t>(k - 1)].layer) +
                   " where layer " + std::to_string(k) + " belongs");
      return;
    }
}

}  // namespace

// Names must match exactly, upper and lower case included. -1 means there is no such column.
int CsvTable::column(std::string_view name) const {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == name) return static_cast<int>(i);
  return -1;
}

CsvTable read_csv(const std::string& path, std::string_view role,
                  const std::vector<std::string_view>& required,
                  const std::vector<std::string_view>& optional) {
  const auto lines = read_lines(path, role);
  CsvTable t;
  t.file = path;
  Problems problems(std::string(role) + " " + path + ":");
  if (lines.empty()) {
    // Thrown at once, as there is no first line to take the header from.
    problems.add(path + ": empty; expected a header line " + join(required));
    problems.throw_if_any();
  }
  const int header_line = lines.front().first;
  t.columns = split_commas(lines.front().second);
  const std::string at_header = path + ":" + std::to_string(header_line) + ": ";
  std::set<std::string> seen;
  for (const std::string& c : t.columns) {
    // Columns may come in any order, since cells are looked up by name. Optional names are
    // accepted here but not demanded below.
    const bool known = std::find(required.begin(), required.end(), c) != required.end() ||
                       std::find(optional.begin(), optional.end(), c) != optional.end();
    if (!known)
      problems.add(at_header + "unknown column '" + c + "'; the columns are " + join(required));
    else if (!seen.insert(c).second)
      problems.add(at_header + "column '" + c + "' appears twice");
  }
  for (std::string_view c : required)
    if (t.column(c) < 0) problems.add(at_header + "no column '" + std::string(c) + "'");
  // A wrong header would make the rows fail too, so its problems are reported alone.
  problems.throw_if_any();

  for (std::size_t i = 1; i < lines.size(); ++i) {
    CsvTable::Row row{lines[i].first, split_commas(lines[i].second)};
    // A row of the wrong length is dropped and reading goes on to find further ones. The throw
    // after the loop keeps a table with dropped rows from being returned.
    if (row.cells.size() != t.columns.size()) {
      problems.add(path + ":" + std::to_string(row.line) + ": " + std::to_string(row.cells.size()) +
                   " cells; the header has " + std::to_string(t.columns.size()) + " columns");
      continue;
    }
    t.rows.push_back(std::move(row));
  }
  problems.throw_if_any();
  return t;
}

// Built on the first call and kept for the whole run, so the reference stays valid. The order here
// shows only in messages.
const std::vector<std::string_view>& profile_columns() {
  static const std::vector<std::string_view> c{
      "class",          "layer",          "type",          "thickness_cm",
      "porosity",       "field_capacity", "wilting_point", "conductivity_cm_s",
      "drain_length_m", "drain_slope_pct"};
  return c;
}

const std::vector<std::string_view>& surface_columns() {
  static const std::vector<std::string_view> c{"class", "max_leaf_area_index", "evap_zone_depth_cm",
                                               "curve_number"};
  return c;
}

const std::vector<std::string_view>& site_keys() {
  static const std::vector<std::string_view> k{
      "wind_speed_kmh", "humidity_q1",          "humidity_q2",       "humidity_q3",
      "humidity_q4",    "growing_season_start", "growing_season_end"};
  return k;
}

// Null for a column without a record field, such as "class".
const Field* field_of_column(std::string_view column) {
  for (const ColumnField& c : kColumnFields)
    if (c.column == column) return field_named(c.field);
  return nullptr;
}

// The way back from a field to its column, matched by the field's name; the result is empty when
// no column fills it.
std::string_view column_of_field(const Field& f) {
  for (const ColumnField& c : kColumnFields)
    if (c.field == f.name) return c.column;
  return {};
}

std::map<int, Profile> read_profiles(const std::string& path) {
  const CsvTable t = read_csv(path, "profiles table", profile_columns());
  Problems problems("profiles table " + path + ":");
  std::map<int, Profile> profiles;
  for (const CsvTable::Row& row : t.rows) {
    RowReader r{t, row, file_line(t, row.line), problems};
    LayerRow l;
    l.line = row.line;
    const int cls = r.integer("class");
    // Without a class the row belongs to no profile, so its other cells are not read.
    if (!r.ok) continue;
    // The place grows as the row is read, so that later messages also name the class and then the
    // layer.
    r.where += "class " + std::to_string(cls) + ", ";
    l.layer = r.integer("layer");
    if (!r.ok) continue;
    r.where += "layer " + std::to_string(l.layer) + ", ";
    l.type = r.integer("type");
    // Which cells may be empty depends on the type, so the others are read only when it is known.
    // The row is still added below, or its absence would be reported as a gap in the layer
    // numbers.
    if (r.ok) {
      const bool membrane = l.type == kGeomembrane, drain = l.type == kLateralDrainage;
      // Gives 0 as the blank value when the condition holds, else none, which makes an empty cell
      // a problem. A drainage layer must have its length and slope written out, even as 0.
      const auto blank_if = [](bool b) { return b ? std::optional(0.0f) : std::nullopt; };
      l.thickness_cm = r.real("thickness_cm");
      // A membrane's soil values are not used: they may be left empty.
      l.porosity = r.real("porosity", blank_if(membrane));
      l.field_capacity = r.real("field_capacity", blank_if(membrane));
      l.wilting_point = r.real("wilting_point", blank_if(membrane));
      l.conductivity_cm_s = r.real("conductivity_cm_s");
      // Drainage length and slope belong to lateral drainage layers (0 takes
      // the model's defaults); elsewhere they may be left empty.
      l.drain_length_m = r.real("drain_length_m", blank_if(!drain));
      l.drain_slope_pct = r.real("drain_slope_pct", blank_if(!drain));
    }
    Profile& p = profiles[cls];
    // Taken before sorting, so it is the first row of the class in the file, whichever layer that
    // row holds.
    if (p.layers.empty()) p.first_line = row.line;
    p.layers.push_back(l);
  }
  for (auto& [cls, p] : profiles) {
    // Rows of a class may be spread over the file in any order; check_profile needs them by layer
    // number. The stable sort keeps repeated layers in file order.
    std::stable_sort(p.layers.begin(), p.layers.end(),
                     [](const LayerRow& a, const LayerRow& b) { return a.layer < b.layer; });
    check_profile(path, cls, p, problems);
  }
  problems.throw_if_any();
  return profiles;
}

std::map<int, SurfaceRow> read_surface(const std::string& path) {
  const CsvTable t = read_csv(path, "surface table", surface_columns());
  Problems problems("surface table " + path + ":");
  std::map<int, SurfaceRow> surface;
  for (const CsvTable::Row& row : t.rows) {
    RowReader r{t, row, file_line(t, row.line), problems};
    const int cls = r.integer("class");
    if (!r.ok) continue;
    r.where += "class " + std::to_string(cls) + ", ";
    SurfaceRow s;
    s.line = row.line;
    s.max_leaf_area_index = r.real("max_leaf_area_index");
    s.evap_zone_depth_cm = r.real("evap_zone_depth_cm");
    s.curve_number = r.real("curve_number");
    // emplace leaves an existing entry alone, so a repeated class keeps its first row and the
    // message can name that row's line.
    const auto [it, fresh] = surface.emplace(cls, s);
    if (!fresh)
      problems.add(file_line(t, row.line) + "class " + std::to_string(cls) +
                   " appears again (first on line " + std::to_string(it->second.line) + ")");
  }
  problems.throw_if_any();
  return surface;
}

SiteValues read_site(const std::string& path) {
  const auto lines = read_lines(path, "site file");
  Problems problems("site file " + path + ":");
  std::map<std::string, std::pair<int, std::string>> values;  // key -> line, text
  for (const auto& [n, text] : lines) {
    const std::string at = path + ":" + std::to_string(n) + ": ";
    std::string_view t = text;
    // read_lines drops only lines that begin with '#'; a comment after a value is cut off here, so
    // "wind_speed_kmh = 12  # mean" leaves 12 as the value.
    if (const std::size_t hash = t.find('#'); hash != std::string_view::npos)
      t = trim(t.substr(0, hash));
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
      problems.add(at + "expected 'key = value', found '" + std::string(t) + "'");
      continue;
    }
    // Split at the first '=' and trimmed on both sides. An empty value passes here and is reported
    // when it is converted.
    const std::string key(trim(t.substr(0, eq)));
    const std::string value(trim(t.substr(eq + 1)));
    if (std::find(site_keys().begin(), site_keys().end(), key) == site_keys().end()) {
      std::string keys;
      for (std::string_view k : site_keys()) keys += (keys.empty() ? "" : ", ") + std::string(k);
      problems.add(at + "unknown key '" + key + "'; the keys are " + keys);
      continue;
    }
    // As in read_surface the first value is kept and the repeat is reported with its line.
    const auto [it, fresh] = values.emplace(key, std::pair(n, value));
    if (!fresh)
      problems.add(at + key + " appears again (first on line " + std::to_string(it->second.first) +
                   ")");
  }
  for (std::string_view k : site_keys())
    if (!values.count(std::string(k)))
      problems.add(path + ": no value for '" + std::string(k) + "'");
  // Must come before the conversions: values.at() below would throw its own exception for a
  // missing key, without file or line.
  problems.throw_if_any();

  SiteValues s;
  // Notes a failed conversion and returns 0, so one run reports all values that are not numbers;
  // the last throw_if_any keeps the zeros from leaving this function.
  auto real = [&](std::string_view key) {
    const auto& [n, text] = values.at(std::string(key));
    const std::string at = path + ":" + std::to_string(n) + ": " + std::string(key) + ": ";
    const auto v = to_real(text);
    if (!v) {
      problems.add(at + "expected a number, found '" + text + "'");
      return 0.0f;
    }
    return *v;
  };
  auto day = [&](std::string_view key) {
    const auto& [n, text] = values.at(std::string(key));
    const std::string at = path + ":" + std::to_string(n) + ": " + std::string(key) + ": ";
    const auto v = to_int(text);
    if (!v) {
      problems.add(at + "expected a day of the year (whole number), found '" + text + "'");
      return 0;
    }
    return *v;
  };
  for (const auto& [key, at] : values) s.line[key] = at.first;
  s.wind_speed_kmh = real("wind_speed_kmh");
  // Quarters count from 1 in the keys and from 0 in the array: humidity_q1 goes to index 0. The
  // key built here lives until the call ends, long enough for the view passed to real.
  for (int q = 1; q <= 4; ++q)
    s.humidity_pct[static_cast<std::size_t>(q - 1)] = real("humidity_q" + std::to_string(q));
  s.growing_season_start = day("growing_season_start");
  s.growing_season_end = day("growing_season_end");
  problems.throw_if_any();
  return s;
}

}  // namespace lysim::design
