#pragma once
// The tables of the design builder: profiles per class (one row per layer),
// surface values per class, and the site values of the climate station. Every
// problem names the file, its line and the column or key.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lysim::design {
struct Field;  // a field of the soil and design record (input/design_fields.hpp)
}  // namespace lysim::design

namespace lysim::builder {

// A table with a header line of column names: a text file read by GDAL's
// CSV reader (cells separated by commas, semicolons or tabs, as its header
// line is; double quotes around a cell as a spreadsheet or R writes them),
// or the first sheet of an .xlsx or .ods workbook (GDAL's XLSX and ODS
// drivers). Blank lines and lines starting with '#' are passed over; a UTF-8
// byte-order mark is skipped. Cells are trimmed of blanks.
struct CsvTable {
  std::string file;  // path as given, for messages
  bool spreadsheet = false;
  // How a text file was split, when not by commas: " (read as
  // semicolon-separated, ...)", for the titles of messages; else empty.
  std::string how_read;
  std::vector<std::string> columns;
  struct Row {
    int line = 0;                    // of the text file, or row of the sheet
    std::vector<std::string> cells;  // one per column
  };
  std::vector<Row> rows;

  // Index of a column, or -1.
  int column(std::string_view name) const;
  // Where row `line` stands, for messages (see table_line).
  std::string place(int line) const;
};

// Where row `line` of the table `file` stands, for messages: its line,
// "profiles.csv:14", or its row in a workbook, "profiles.xlsx: row 14".
std::string table_line(const std::string& file, int line);

// Reads `path` (by its name: .xlsx and .ods are workbooks, anything else
// text). The header must hold every column of `required`, may hold those
// of `optional`, and nothing else; each row must have one cell per column.
// Throws InputError listing every problem, saying how a text file was split
// when not by commas, and what a semicolon, a decimal comma or a row name
// column in the wrong place looks like.
CsvTable read_csv(const std::string& path, std::string_view role,
                  const std::vector<std::string_view>& required,
                  const std::vector<std::string_view>& optional = {});

// One layer of a profile, in the units of the soil and design file: cm,
// vol/vol, cm/s, m, percent.
struct LayerRow {
  int line = 0;  // line of the profiles table
  int layer = 0;
  int type = 0;  // 1 vertical percolation, 2 lateral drainage, 3 barrier soil, 4 membrane
  float thickness_cm = 0, porosity = 0, field_capacity = 0, wilting_point = 0;
  float conductivity_cm_s = 0, drain_length_m = 0, drain_slope_pct = 0;
};

// The layers of a class, top down (layer 1 first).
struct Profile {
  int first_line = 0;
  std::vector<LayerRow> layers;
};

struct SurfaceRow {
  int line = 0;
  float max_leaf_area_index = 0, evap_zone_depth_cm = 0, curve_number = 0;
};

// The values every cell takes from the climate station.
struct SiteValues {
  float wind_speed_kmh = 0;
  std::array<float, 4> humidity_pct{};
  int growing_season_start = 0, growing_season_end = 0;
  std::map<std::string, int, std::less<>> line;  // line of each key
};

// A climate station and where it stands, in the coordinate system of the
// class raster.
struct StationPlace {
  int line = 0;  // of the station table
  std::string id;
  double x = 0, y = 0;
  // The climate files the row names (in the columns precipitation,
  // temperature and solar, if the table has them), as paths: a run reads
  // them, so nothing written may replace them.
  std::vector<std::string> files;
};

// The column names of the two tables, in the order the guide lists them.
const std::vector<std::string_view>& profile_columns();
const std::vector<std::string_view>& surface_columns();
// The keys of the site file.
const std::vector<std::string_view>& site_keys();

// The field of the soil and design record a table column or site key fills
// (null for `class` and `layer`), and the column or key that fills a field
// ("" for the fields the tables do not give: cell number, coordinates,
// latitude, layer count).
const design::Field* field_of_column(std::string_view column);
std::string_view column_of_field(const design::Field& f);

// Reads the tables. Numbers and the form of each table are checked here
// (every problem listed in one InputError, naming file, line and column);
// the values' ranges are those of the record, checked by the design builder
// through the record's own checks.
std::map<int, Profile> read_profiles(const std::string& path);
std::map<int, SurfaceRow> read_surface(const std::string& path);
SiteValues read_site(const std::string& path);
// The stations of a station table: the columns station, x and y, and, if
// there, the three climate file columns of a run's station table
// (precipitation, temperature, solar; not read here). Identifiers are not
// empty and not repeated.
std::vector<StationPlace> read_station_places(const std::string& path);

}  // namespace lysim::builder
