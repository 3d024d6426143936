// The tables of the design builder: a small CSV reader with named columns,
// the profiles and surface tables, the site file, and the ranges the soil and
// design file allows for their values.
#include "maps/tables.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <sstream>

#include "maps/design_text.hpp"
#include "state/errors.hpp"

namespace lysim::design {
namespace {

constexpr int kMaxLayers = 20;
constexpr std::size_t kMaxListed = 100;

// The problems of one file, thrown together.
class Problems {
 public:
  explicit Problems(std::string title) : title_(std::move(title)) {}
  void add(std::string m) {
    if (list_.size() < kMaxListed)
      list_.push_back(std::move(m));
    else
      ++unlisted_;
  }
  bool empty() const { return list_.empty(); }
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

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::vector<std::string> split_commas(std::string_view line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    cells.emplace_back(trim(line.substr(start, comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return cells;
}

std::vector<std::pair<int, std::string>> read_lines(const std::string& path,
                                                    std::string_view role) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw InputError(std::string(role) + " " + path + ": cannot be opened for reading");
  std::vector<std::pair<int, std::string>> lines;
  std::string line;
  int n = 0;
  while (std::getline(f, line)) {
    ++n;
    if (n == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == '#') continue;
    lines.emplace_back(n, std::string(t));
  }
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
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || t.empty()) return std::nullopt;
  return v;
}

// A real as the soil and design file holds it: rounded once to 32 bits, as
// the run reads its fixed-column fields. Not finite: no value.
std::optional<float> to_real(std::string_view t) {
  float v = 0;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || t.empty() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

// ---- ranges of the soil and design file -----------------------------------

constexpr double kNone = std::numeric_limits<double>::infinity();

// [lo, hi] with either end open (excluded) or absent (infinite).
struct Range {
  double lo = -kNone;
  bool lo_open = false;
  double hi = kNone;
  bool hi_open = false;
};

std::string bound_text(double b) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", b);
  return buf;
}

std::string range_problem(float v, const Range& r) {
  const std::string vt = value_text(v);
  if (r.lo_open ? !(v > r.lo) : v < r.lo)
    return vt + (r.lo_open ? " is not above " : " is below ") + bound_text(r.lo);
  if (r.hi_open ? !(v < r.hi) : v > r.hi)
    return vt + (r.hi_open ? " is not below " : " is above ") + bound_text(r.hi);
  return {};
}

// Site fields.
constexpr Range kWindSpeed{0, false, kNone, false};
constexpr Range kHumidity{0, false, 100, false};
constexpr Range kSeasonDay{0, false, 367, false};
// Surface fields.
constexpr Range kLeafAreaIndex{0, false, kNone, false};
constexpr Range kEvapZoneDepth{0, true, kNone, false};
constexpr Range kCurveNumber{0, true, 100, false};
// Layer fields.
constexpr Range kPositive{0, true, kNone, false};
constexpr Range kFraction{0, false, 1, false};
constexpr Range kNotNegative{0, false, kNone, false};

// Below this curve number, or above this conductivity outside drainage
// layers, a value is possible but unusual: a warning.
constexpr float kLowCurveNumber = 30.0f;
constexpr float kHighConductivity = 1.0f;  // cm/s

// ---- readers of the tables' cells -----------------------------------------

struct RowReader {
  const CsvTable& t;
  const CsvTable::Row& row;
  std::string where;  // "profiles.csv:14: class 7, layer 2, "
  Problems& problems;
  bool ok = true;

  const std::string& cell(std::string_view column) const {
    return row.cells[static_cast<std::size_t>(t.column(column))];
  }
  void fail(std::string_view column, const std::string& what) {
    problems.add(where + std::string(column) + ": " + what);
    ok = false;
  }
  int integer(std::string_view column) {
    const std::string& c = cell(column);
    if (const auto v = to_int(c)) return *v;
    fail(column, c.empty() ? "empty, expected a whole number"
                           : "expected a whole number, found '" + c + "'");
    return 0;
  }
  // A real; an empty cell is `blank` when given, else a problem.
  float real(std::string_view column, const Range& r, std::optional<float> blank = {}) {
    const std::string& c = cell(column);
    if (c.empty() && blank) return *blank;
    const auto v = to_real(c);
    if (!v) {
      fail(column, c.empty() ? "empty, expected a number" : "expected a number, found '" + c + "'");
      return 0;
    }
    if (const std::string p = range_problem(*v, r); !p.empty()) fail(column, p);
    return *v;
  }
};

std::string file_line(const CsvTable& t, int line) {
  return t.file + ":" + std::to_string(line) + ": ";
}

// What the profile set-up needs of the whole profile: layers 1 to n, at most
// 20, no liner on top, at most five liner groups.
void check_profile(const std::string& file, int cls, const Profile& p, Problems& problems) {
  const std::string where =
      file + ":" + std::to_string(p.first_line) + ": class " + std::to_string(cls) + ": ";
  const int n = static_cast<int>(p.layers.size());
  if (n > kMaxLayers) {
    problems.add(where + std::to_string(n) + " layers; a profile holds at most " +
                 std::to_string(kMaxLayers));
    return;
  }
  for (int k = 1; k <= n; ++k)
    if (p.layers[static_cast<std::size_t>(k - 1)].layer != k) {
      problems.add(where + "layers must be numbered 1 to " + std::to_string(n) +
                   " without gaps or repeats; found layer " +
                   std::to_string(p.layers[static_cast<std::size_t>(k - 1)].layer) +
                   " where layer " + std::to_string(k) + " belongs");
      return;
    }
  auto is_liner = [](int type) { return type == 3 || type == 4; };
  if (is_liner(p.layers[0].type))
    problems.add(file + ":" + std::to_string(p.layers[0].line) + ": class " + std::to_string(cls) +
                 ", layer 1, type: " + std::to_string(p.layers[0].type) +
                 " is a liner; a liner needs a soil layer above it");
  int groups = 0;
  for (int k = 1; k <= n; ++k) {
    const LayerRow& l = p.layers[static_cast<std::size_t>(k - 1)];
    if (is_liner(l.type) && (k == 1 || !is_liner(p.layers[static_cast<std::size_t>(k - 2)].type)))
      if (++groups == 6)
        problems.add(file + ":" + std::to_string(l.line) + ": class " + std::to_string(cls) +
                     ", layer " + std::to_string(k) +
                     ": a liner below the fifth liner group (at most five liner groups)");
  }
}

}  // namespace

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
    problems.add(path + ": empty; expected a header line " + join(required));
    problems.throw_if_any();
  }
  const int header_line = lines.front().first;
  t.columns = split_commas(lines.front().second);
  const std::string at_header = path + ":" + std::to_string(header_line) + ": ";
  std::set<std::string> seen;
  for (const std::string& c : t.columns) {
    const bool known = std::find(required.begin(), required.end(), c) != required.end() ||
                       std::find(optional.begin(), optional.end(), c) != optional.end();
    if (!known)
      problems.add(at_header + "unknown column '" + c + "'; the columns are " + join(required));
    else if (!seen.insert(c).second)
      problems.add(at_header + "column '" + c + "' appears twice");
  }
  for (std::string_view c : required)
    if (t.column(c) < 0) problems.add(at_header + "no column '" + std::string(c) + "'");
  problems.throw_if_any();

  for (std::size_t i = 1; i < lines.size(); ++i) {
    CsvTable::Row row{lines[i].first, split_commas(lines[i].second)};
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

std::string surface_value_problem(std::string_view column, float v) {
  if (column == "max_leaf_area_index") return range_problem(v, kLeafAreaIndex);
  if (column == "evap_zone_depth_cm") return range_problem(v, kEvapZoneDepth);
  if (column == "curve_number") return range_problem(v, kCurveNumber);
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
    if (!r.ok) continue;
    r.where += "class " + std::to_string(cls) + ", ";
    l.layer = r.integer("layer");
    if (!r.ok) continue;
    r.where += "layer " + std::to_string(l.layer) + ", ";
    l.type = r.integer("type");
    if (r.ok && (l.type < 1 || l.type > 4)) {
      r.fail("type", std::to_string(l.type) +
                         " is not a layer type: 1 vertical percolation, 2 lateral drainage, "
                         "3 barrier soil liner, 4 membrane liner");
    } else if (r.ok) {
      const bool membrane = l.type == 4, drain = l.type == 2;
      l.thickness_cm = r.real("thickness_cm", kPositive);
      // A membrane's soil values are not used: any value in 0 to 1 will do.
      l.porosity = r.real("porosity", kFraction, membrane ? std::optional(0.0f) : std::nullopt);
      l.field_capacity =
          r.real("field_capacity", kFraction, membrane ? std::optional(0.0f) : std::nullopt);
      l.wilting_point =
          r.real("wilting_point", kFraction, membrane ? std::optional(0.0f) : std::nullopt);
      l.conductivity_cm_s = r.real("conductivity_cm_s", kPositive);
      // Drainage length and slope belong to lateral drainage layers (0 takes
      // the model's defaults); elsewhere they may be left empty.
      l.drain_length_m =
          r.real("drain_length_m", kNotNegative, drain ? std::nullopt : std::optional(0.0f));
      l.drain_slope_pct =
          r.real("drain_slope_pct", kNotNegative, drain ? std::nullopt : std::optional(0.0f));
    }
    Profile& p = profiles[cls];
    if (p.layers.empty()) p.first_line = row.line;
    p.layers.push_back(l);
  }
  for (auto& [cls, p] : profiles) {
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
    s.max_leaf_area_index = r.real("max_leaf_area_index", kLeafAreaIndex);
    s.evap_zone_depth_cm = r.real("evap_zone_depth_cm", kEvapZoneDepth);
    s.curve_number = r.real("curve_number", kCurveNumber);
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
    if (const std::size_t hash = t.find('#'); hash != std::string_view::npos)
      t = trim(t.substr(0, hash));
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
      problems.add(at + "expected 'key = value', found '" + std::string(t) + "'");
      continue;
    }
    const std::string key(trim(t.substr(0, eq)));
    const std::string value(trim(t.substr(eq + 1)));
    if (std::find(site_keys().begin(), site_keys().end(), key) == site_keys().end()) {
      std::string keys;
      for (std::string_view k : site_keys()) keys += (keys.empty() ? "" : ", ") + std::string(k);
      problems.add(at + "unknown key '" + key + "'; the keys are " + keys);
      continue;
    }
    const auto [it, fresh] = values.emplace(key, std::pair(n, value));
    if (!fresh)
      problems.add(at + key + " appears again (first on line " + std::to_string(it->second.first) +
                   ")");
  }
  for (std::string_view k : site_keys())
    if (!values.count(std::string(k)))
      problems.add(path + ": no value for '" + std::string(k) + "'");
  problems.throw_if_any();

  SiteValues s;
  auto real = [&](std::string_view key, const Range& r) {
    const auto& [n, text] = values.at(std::string(key));
    const std::string at = path + ":" + std::to_string(n) + ": " + std::string(key) + ": ";
    const auto v = to_real(text);
    if (!v) {
      problems.add(at + "expected a number, found '" + text + "'");
      return 0.0f;
    }
    if (const std::string p = range_problem(*v, r); !p.empty()) problems.add(at + p);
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
    if (const std::string p = range_problem(static_cast<float>(*v), kSeasonDay); !p.empty())
      problems.add(at + p);
    return *v;
  };
  s.wind_speed_kmh = real("wind_speed_kmh", kWindSpeed);
  for (int q = 1; q <= 4; ++q)
    s.humidity_pct[static_cast<std::size_t>(q - 1)] =
        real("humidity_q" + std::to_string(q), kHumidity);
  s.growing_season_start = day("growing_season_start");
  s.growing_season_end = day("growing_season_end");
  problems.throw_if_any();
  return s;
}

std::vector<std::string> table_warnings(const std::map<int, Profile>& profiles,
                                        const std::map<int, SurfaceRow>& surface,
                                        const std::string& profiles_path,
                                        const std::string& surface_path) {
  std::vector<std::string> w;
  for (const auto& [cls, s] : surface)
    if (s.curve_number < kLowCurveNumber)
      w.push_back(surface_path + ":" + std::to_string(s.line) + ": class " + std::to_string(cls) +
                  ", curve_number: " + value_text(s.curve_number) + " is unusually low (below " +
                  bound_text(kLowCurveNumber) + ")");
  for (const auto& [cls, p] : profiles)
    for (const LayerRow& l : p.layers)
      if (l.type != 2 && l.conductivity_cm_s > kHighConductivity)
        w.push_back(profiles_path + ":" + std::to_string(l.line) + ": class " +
                    std::to_string(cls) + ", layer " + std::to_string(l.layer) +
                    ", conductivity_cm_s: " + value_text(l.conductivity_cm_s) +
                    " is unusually high outside a lateral drainage layer (above " +
                    bound_text(kHighConductivity) + " cm/s)");
  return w;
}

}  // namespace lysim::design
