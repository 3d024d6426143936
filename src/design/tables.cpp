// The tables of the design builder: text and spreadsheet tables with named columns,
// the profiles and surface tables, the site file, and the record field each
// column fills.
#include "design/tables.hpp"

#include <cpl_csv.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include "base/errors.hpp"
#include "base/paths.hpp"
#include "input/design_fields.hpp"
#include "maps/gdal_errors.hpp"

namespace lysim::builder {

// Of the soil and design record (input/design_fields.hpp).
using design::Field;
using design::kCellFields;
using design::kLayerFields;
namespace {

namespace fs = std::filesystem;

// A column of the tables for the reader's own words (a class's name); not
// read.
constexpr std::string_view kNameColumn = "name";

// The problems of one file, thrown together.
using Problems = ProblemList;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// ---- the lines of a text file ----------------------------------------------

// The bytes of a text file, without a UTF-8 byte-order mark.
std::string read_text(const std::string& path, std::string_view role) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw InputError(std::string(role) + " " + path + ": cannot be opened for reading");
  std::ostringstream bytes;
  bytes << f.rdbuf();
  if (f.bad()) throw InputError(std::string(role) + " " + path + ": read error");
  std::string text = bytes.str();
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

// Where the line that begins at `from` ends, and where the next begins: a
// line ends with a line feed, a carriage return and line feed, or a lone
// carriage return (old Mac files).
std::pair<std::size_t, std::size_t> line_at(std::string_view text, std::size_t from) {
  const std::size_t end = std::min(text.find_first_of("\r\n", from), text.size());
  std::size_t next = end;
  if (next < text.size()) next += text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
  return {end, next};
}

// Line ends between `from` and `to`.
int line_ends(std::string_view text, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t at = from; at < to;) {
    const auto [end, next] = line_at(text, at);
    if (end >= to) break;
    ++n;
    at = next;
  }
  return n;
}

// A line left out of a table or the site file: blank, or a comment.
bool passed_over(std::string_view line) {
  const std::string_view t = trim(line);
  return t.empty() || t.front() == '#';
}

std::vector<std::pair<int, std::string>> read_lines(const std::string& path,
                                                    std::string_view role) {
  const std::string text = read_text(path, role);
  std::vector<std::pair<int, std::string>> lines;
  int n = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto [end, next] = line_at(text, at);
    const std::string_view line = std::string_view(text).substr(at, end - at);
    ++n;
    if (!passed_over(line)) lines.emplace_back(n, std::string(trim(line)));
    at = next;
  }
  return lines;
}

// ---- the rows of a table -----------------------------------------------------

// The extension of `path` in capitals, without its point: XLSX, ODS and XLS
// are also the names of GDAL's drivers of those workbooks.
std::string driver_of(const std::string& path) {
  std::string e = fs::path(path).extension().string();
  if (!e.empty()) e.erase(0, 1);
  for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return e;
}

bool is_spreadsheet(const std::string& path) {
  const std::string d = driver_of(path);
  return d == "XLSX" || d == "ODS" || d == "XLS";
}

// A row as it stands in the file, its cells trimmed of blanks: the line
// of a text file it begins on, or the row of a sheet.
struct SourceRow {
  int line = 0;
  std::vector<std::string> cells;
};

struct SourceTable {
  std::vector<SourceRow> rows;  // without blank rows and comments
  char separator = ',';         // of a text file
};

// A configuration option of GDAL set while the object lives.
class GdalOption {
 public:
  GdalOption(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* v = CPLGetThreadLocalConfigOption(name_.c_str(), nullptr)) before_ = v;
    CPLSetThreadLocalConfigOption(name_.c_str(), value);
  }
  ~GdalOption() {
    CPLSetThreadLocalConfigOption(name_.c_str(), before_ ? before_->c_str() : nullptr);
  }
  GdalOption(const GdalOption&) = delete;
  GdalOption& operator=(const GdalOption&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
};

// The first sheet of a workbook, read by GDAL's driver of its kind: every
// cell as the text of its value (a number as stored, not as shown), each
// row numbered as the spreadsheet numbers it.
SourceTable read_sheet(const std::string& path, std::string_view role) {
  const std::string driver = driver_of(path);
  const std::string at = std::string(role) + " " + path + ": ";
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
  if (GetGDALDriverManager()->GetDriverByName(driver.c_str()) == nullptr)
    throw InputError(at + "this build of GDAL has no " + driver +
                     " driver to read it; save the table as .csv" +
                     (driver == "XLS" ? ", .xlsx or .ods" : ""));
  maps::QuietGdal quiet;
  const GdalOption headers("OGR_" + driver + "_HEADERS", "DISABLE");
  const GdalOption types("OGR_" + driver + "_FIELD_TYPES", "STRING");
  const char* const drivers[] = {driver.c_str(), nullptr};
  GDALDatasetUniquePtr ds(
      GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers));
  if (!ds)
    throw InputError(at + "GDAL's " + driver + " driver cannot read it (" + maps::gdal_message() +
                     ")");
  if (ds->GetLayerCount() < 1) throw InputError(at + "holds no sheet");
  SourceTable t;
  for (const auto& f : *ds->GetLayer(0)) {
    SourceRow r;
    r.line = static_cast<int>(f->GetFID());
    for (int i = 0; i < f->GetFieldCount(); ++i)
      r.cells.emplace_back(f->IsFieldSetAndNotNull(i) ? trim(f->GetFieldAsString(i)) : "");
    while (!r.cells.empty() && r.cells.back().empty()) r.cells.pop_back();
    if (r.cells.empty() || r.cells.front().rfind('#', 0) == 0) continue;
    t.rows.push_back(std::move(r));
  }
  return t;
}

constexpr std::size_t kMaxRecord = 10'000'000;  // bytes of one row of a text table

// A text table, its cells split by GDAL's CSV reader: a cell in double
// quotes may hold the separator and doubled quotes, as spreadsheets and R
// write them. The separator is the one the header line uses (a comma, a
// semicolon or a tab, as GDAL finds it); blank and comment lines between
// rows are passed over.
SourceTable read_text_table(const std::string& path, std::string_view role) {
  std::string text = read_text(path, role);
  if (text.rfind("PK\x03\x04", 0) == 0)
    throw InputError(std::string(role) + " " + path +
                     ": a zip file, not text; a workbook is read when its name ends in .xlsx "
                     "or .ods");
  static int files = 0;
  const std::string name = "/vsimem/lysim-design-table-" + std::to_string(++files) + ".csv";
  VSILFILE* fp =
      VSIFileFromMemBuffer(name.c_str(), reinterpret_cast<GByte*>(text.data()), text.size(), FALSE);
  if (fp == nullptr) throw InputError(std::string(role) + " " + path + ": cannot be read");
  struct Closer {
    VSILFILE* fp;
    const std::string& name;
    ~Closer() {
      VSIFCloseL(fp);
      VSIUnlink(name.c_str());
    }
  } closer{fp, name};

  SourceTable t;
  std::string separator;
  int line = 1;
  for (std::size_t at = 0; at < text.size();) {
    const auto [end, next] = line_at(text, at);
    const std::string_view first = std::string_view(text).substr(at, end - at);
    if (passed_over(first)) {
      at = next;
      ++line;
      continue;
    }
    if (separator.empty()) {
      const char c = CSVDetectSeperator(std::string(first).c_str());
      t.separator = c == ';' || c == '\t' ? c : ',';
      separator = std::string(1, t.separator);
    }
    VSIFSeekL(fp, at, SEEK_SET);
    char** cells = CSVReadParseLine3L(fp, kMaxRecord, separator.c_str(), true, false, false, false);
    const std::size_t after = std::max<std::size_t>(VSIFTellL(fp), next);
    SourceRow r{line, {}};
    for (char** c = cells; c != nullptr && *c != nullptr; ++c) r.cells.emplace_back(trim(*c));
    CSLDestroy(cells);
    t.rows.push_back(std::move(r));
    line += line_ends(text, at, after);
    at = after;
  }
  return t;
}

// How a text table was split, when not by commas.
std::string separator_note(bool spreadsheet, char sep) {
  if (spreadsheet || sep == ',') return {};
  return sep == ';' ? " (read as semicolon-separated, as its header line is)"
                    : " (read as tab-separated, as its header line is)";
}

// What an unknown column name may tell of the file.
std::string column_hint(const std::string& name, bool spreadsheet, char sep) {
  if (name.empty())
    return " (a column without a name: R's write.csv writes the row names there; write it with "
           "row.names = FALSE)";
  for (const char c : {';', ',', '\t'}) {
    if (c == sep || name.find(c) == std::string::npos) continue;
    const std::string what = c == ';' ? "semicolons" : c == ',' ? "commas" : "tabs";
    if (spreadsheet)
      return " (a cell of names separated by " + what + ": split the column into cells)";
    return " (the header line holds " + what + " as well; it was split at " +
           (sep == ','   ? "commas"
            : sep == ';' ? "semicolons"
                         : "tabs") +
           ": one separator throughout)";
  }
  return {};
}

// A number written with a decimal comma, as a spreadsheet in many
// languages writes it: what to write instead.
std::string decimal_comma_hint(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos)
    return {};
  std::string point(text);
  point[comma] = '.';
  double v = 0;
  const auto [p, ec] = std::from_chars(point.data(), point.data() + point.size(), v);
  if (ec != std::errc() || p != point.data() + point.size()) return {};
  // 1,000 may be a thousand with its digits grouped.
  if (point.size() - comma - 1 == 3 && comma >= 1 && comma <= 3 && text.front() != '0' &&
      std::all_of(point.begin() + static_cast<std::ptrdiff_t>(comma) + 1, point.end(),
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    std::string whole(text);
    whole.erase(comma, 1);
    return " (a decimal comma or digits grouped by a comma: write " + point + " or " + whole + ")";
  }
  return " (a decimal comma: write " + point + ")";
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

// A whole number written as a real (3.0), within the range of int.
std::optional<int> whole_real(std::string_view t) {
  double v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || t.empty() || v != std::floor(v) ||
      v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(v);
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

// ---- the columns and the record's fields -----------------------------------

// Each column of the tables and key of the site file, with the name of the
// record field it fills.
struct ColumnField {
  std::string_view column;
  std::string_view field;
};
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

const Field* field_named(std::string_view name) {
  for (const Field& f : kCellFields)
    if (name == f.name) return &f;
  for (const Field& f : kLayerFields)
    if (name == f.name) return &f;
  return nullptr;
}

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
    // A workbook holds every number as a real: 3 may come as 3.0000000000000000.
    if (const auto v = whole_real(c); v && t.spreadsheet) return *v;
    fail(column, c.empty() ? "empty, expected a whole number"
                           : "expected a whole number, found '" + c + "'" + decimal_comma_hint(c));
    return 0;
  }
  // A real; an empty cell is `blank` when given, else a problem.
  float real(std::string_view column, std::optional<float> blank = {}) {
    const std::string& c = cell(column);
    if (c.empty() && blank) return *blank;
    const auto v = to_real(c);
    if (!v) {
      fail(column, c.empty() ? "empty, expected a number"
                             : "expected a number, found '" + c + "'" + decimal_comma_hint(c));
      return 0;
    }
    return *v;
  }
};

std::string file_line(const CsvTable& t, int line) { return t.place(line) + ": "; }

// The layers of a profile: 1 to n, at most 20.
void check_profile(const std::string& file, int cls, const Profile& p, Problems& problems) {
  const std::string where =
      table_line(file, p.first_line) + ": class " + std::to_string(cls) + ": ";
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
}

}  // namespace

std::string table_line(const std::string& file, int line) {
  return file + (is_spreadsheet(file) ? ": row " : ":") + std::to_string(line);
}

std::string CsvTable::place(int line) const { return table_line(file, line); }

int CsvTable::column(std::string_view name) const {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == name) return static_cast<int>(i);
  return -1;
}

CsvTable read_csv(const std::string& path, std::string_view role,
                  const std::vector<std::string_view>& required,
                  const std::vector<std::string_view>& optional) {
  CsvTable t;
  t.file = path;
  t.spreadsheet = is_spreadsheet(path);
  const SourceTable source = t.spreadsheet ? read_sheet(path, role) : read_text_table(path, role);
  const char sep = source.separator;
  t.how_read = separator_note(t.spreadsheet, sep);
  Problems problems(std::string(role) + " " + path + t.how_read + ":");
  if (source.rows.empty()) {
    problems.add(path + ": empty; expected a header line " + join(required));
    problems.throw_if_any();
  }
  const SourceRow& header = source.rows.front();
  t.columns = header.cells;
  const std::string at_header = t.place(header.line) + ": ";
  std::set<std::string> seen;
  for (const std::string& c : t.columns) {
    const bool known = std::find(required.begin(), required.end(), c) != required.end() ||
                       std::find(optional.begin(), optional.end(), c) != optional.end();
    if (!known)
      problems.add(at_header + "unknown column '" + c + "'; the columns are " + join(required) +
                   (optional.empty() ? "" : " and, if wanted, " + join(optional)) +
                   column_hint(c, t.spreadsheet, sep));
    else if (!seen.insert(c).second)
      problems.add(at_header + "column '" + c + "' appears twice");
  }
  for (std::string_view c : required)
    if (t.column(c) < 0) problems.add(at_header + "no column '" + std::string(c) + "'");
  problems.throw_if_any();

  for (std::size_t i = 1; i < source.rows.size(); ++i) {
    CsvTable::Row row{source.rows[i].line, source.rows[i].cells};
    const std::string at = t.place(row.line) + ": ";
    const auto multi_line = std::find_if(row.cells.begin(), row.cells.end(), [](const auto& c) {
      return c.find_first_of("\r\n") != std::string::npos;
    });
    if (multi_line != row.cells.end()) {
      const auto k = static_cast<std::size_t>(multi_line - row.cells.begin());
      problems.add(
          at + (k < t.columns.size() ? "column " + t.columns[k] : "cell " + std::to_string(k + 1)) +
          (t.spreadsheet ? ": a cell of several lines"
                         : ": a quoted cell runs over several lines (a quote that is "
                           "not closed?)"));
      continue;
    }
    // A sheet leaves the empty cells at the end of a row out.
    if (t.spreadsheet && row.cells.size() < t.columns.size()) row.cells.resize(t.columns.size());
    if (row.cells.size() != t.columns.size()) {
      problems.add(at + std::to_string(row.cells.size()) + " cells; the header has " +
                   std::to_string(t.columns.size()) + " columns" +
                   (row.cells.size() > t.columns.size() && !t.spreadsheet && sep == ','
                        ? " (decimal commas? a number such as 0,437 makes two cells of a "
                          "comma-separated row: write decimal points)"
                        : ""));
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

const Field* field_of_column(std::string_view column) {
  for (const ColumnField& c : kColumnFields)
    if (c.column == column) return field_named(c.field);
  return nullptr;
}

std::string_view column_of_field(const Field& f) {
  for (const ColumnField& c : kColumnFields)
    if (c.field == f.name) return c.column;
  return {};
}

std::map<int, Profile> read_profiles(const std::string& path) {
  const CsvTable t = read_csv(path, "profiles table", profile_columns(), {kNameColumn});
  Problems problems("profiles table " + path + t.how_read + ":");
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
    if (r.ok) {
      const bool membrane = l.type == kGeomembrane, drain = l.type == kLateralDrainage;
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
  const CsvTable t = read_csv(path, "surface table", surface_columns(), {kNameColumn});
  Problems problems("surface table " + path + t.how_read + ":");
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
  for (int q = 1; q <= 4; ++q)
    s.humidity_pct[static_cast<std::size_t>(q - 1)] = real("humidity_q" + std::to_string(q));
  s.growing_season_start = day("growing_season_start");
  s.growing_season_end = day("growing_season_end");
  problems.throw_if_any();
  return s;
}

std::vector<StationPlace> read_station_places(const std::string& path) {
  const CsvTable t = read_csv(path, "station table", {"station", "x", "y"},
                              {"precipitation", "temperature", "solar"});
  Problems problems("station table " + path + t.how_read + ":");
  std::vector<StationPlace> stations;
  std::map<std::string, int, std::less<>> seen;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  for (const CsvTable::Row& row : t.rows) {
    RowReader r{t, row, file_line(t, row.line), problems};
    StationPlace s;
    s.line = row.line;
    s.id = r.cell("station");
    if (s.id.empty()) {
      r.fail("station", "empty, expected the station's identifier");
      continue;
    }
    r.where += "station " + s.id + ", ";
    // Coordinates in full (a projected coordinate needs more digits than a
    // 32-bit real keeps).
    for (const auto& [column, value] : {std::pair{"x", &s.x}, std::pair{"y", &s.y}}) {
      const std::string& c = r.cell(column);
      std::string_view text = c;
      if (!text.empty() && text.front() == '+') text.remove_prefix(1);
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
      if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
          !std::isfinite(*value))
        r.fail(column, c.empty()
                           ? "empty, expected a coordinate"
                           : "expected a coordinate, found '" + c + "'" + decimal_comma_hint(c));
    }
    for (const char* column : {"precipitation", "temperature", "solar"})
      if (t.column(column) >= 0 && !r.cell(column).empty())
        s.files.push_back(join_path(folder, r.cell(column)));
    if (const auto [it, fresh] = seen.emplace(s.id, row.line); !fresh)
      problems.add(file_line(t, row.line) + "station " + s.id + " appears again (first on line " +
                   std::to_string(it->second) + ")");
    else if (r.ok)
      stations.push_back(s);
  }
  if (stations.empty() && problems.empty()) problems.add(path + ": no station below the header");
  problems.throw_if_any();
  return stations;
}

}  // namespace lysim::builder
