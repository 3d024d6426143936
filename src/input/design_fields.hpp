#pragma once
// The soil and design record, declared once: every field with its name, its
// columns, its unit, what it means, the values it may take and where it goes
// in the cell's state. The reading of the file, the messages of a bad field,
// the checks before the run, the writing of records (the design builder) and
// the file guide all come from these two tables.
//
// A record is the 15 cell fields (columns 1-150 of its first line) and one
// group of 80 columns per layer: six groups on the first line after the cell
// fields (columns 151-630), six per continuation line (columns 1-480).
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "state/simulation_state.hpp"

namespace lysim::design {

inline constexpr int kFieldWidth = 10;    // every field is I10 or F10.0
inline constexpr int kCellColumns = 150;  // the 15 cell fields
inline constexpr int kGroupColumns = 80;  // the 8 fields of a layer group
inline constexpr int kGroupsPerLine = 6;  // layer groups per line
inline constexpr int kMaxLayerTypes = 4;  // 1 vertical percolation .. 4 membrane

// One layer group as it stands in the file (units as read: cm, vol/vol,
// cm/s, m, percent).
struct Layer {
  int type = 0;
  float thickness = 0, porosity = 0, field_capacity = 0, wilting_point = 0;
  float conductivity = 0, drain_length = 0, drain_slope = 0;
};

// One record as it stands in the file, before any conversion.
struct Record {
  int cell_number = 0;
  float x = 0, y = 0, latitude = 0, wind_speed = 0;
  float humidity_1 = 0, humidity_2 = 0, humidity_3 = 0, humidity_4 = 0;
  int season_start = 0, season_end = 0, layers = 0;
  float max_lai = 0, evap_zone_depth = 0, curve_number = 0;
  std::array<Layer, kMaxLayers> layer{};  // layer k at [k - 1]
};

// Lines a record takes: one per six layers (a layer count outside 1 to 20
// counts as one line).
constexpr int record_lines(int layers) {
  return layers < 1 || layers > kMaxLayers ? 1 : 1 + (layers - 1) / kGroupsPerLine;
}

// Values a field may take: low < v (low_open) or low <= v, and v < high or
// v <= high. Infinite bounds are absent.
struct Range {
  double low = -std::numeric_limits<double>::infinity();
  double high = std::numeric_limits<double>::infinity();
  bool low_open = false, high_open = false;
  constexpr bool contains(double v) const {
    return (low_open ? v > low : v >= low) && (high_open ? v < high : v <= high);
  }
};

// Layer types a rule applies to: bit t for type t.
inline constexpr unsigned kAllTypes = 0b11110;
inline constexpr unsigned kSoilTypes = 0b01110;   // 1, 2, 3: the soil values are used
inline constexpr unsigned kDrainTypes = 0b00100;  // 2: lateral drainage layers
inline constexpr unsigned kNotDrainTypes = 0b11010;

// A value outside `range` is an error (the run does not start) or, for a
// plausibility rule, a warning listed before the run. Every value a field
// takes into the model has an upper bound beyond any real site: a larger
// one is a mistake (a shifted column, a wrong unit) and would overflow the
// model's sums or the columns of the outputs.
struct Rule {
  bool used = false;
  unsigned types = kAllTypes;  // layer fields: the types the rule applies to
  Range range;
  const char* allowed = nullptr;    // what is allowed, when the range alone does not say it
  const char* note = nullptr;       // why, shown after a value found outside
  const char* high_note = nullptr;  // why, after a value above the range, when it differs

  // The same rule bounded above: v <= high (`up_to`) or v < high (`under`).
  constexpr Rule up_to(double high, const char* why) const {
    Rule r = *this;
    r.range.high = high;
    r.range.high_open = false;
    r.high_note = why;
    return r;
  }
  constexpr Rule under(double high, const char* why) const {
    Rule r = up_to(high, why);
    r.range.high_open = true;
    return r;
  }
};

// The note that goes with a value `v` outside the rule (null: none).
constexpr const char* note_for(const Rule& rule, double v) {
  const bool high = rule.range.high_open ? v >= rule.range.high : v > rule.range.high;
  return high && rule.high_note != nullptr ? rule.high_note : rule.note;
}

constexpr Rule within(double low, double high, unsigned types = kAllTypes,
                      const char* note = nullptr) {
  return {true, types, {low, high, false, false}, nullptr, note};
}
// low < v < high.
constexpr Rule inside(double low, double high, const char* note) {
  return {true, kAllTypes, {low, high, true, true}, nullptr, note};
}
constexpr Rule at_least(double low, unsigned types = kAllTypes, const char* note = nullptr) {
  return {true, types, {low, std::numeric_limits<double>::infinity(), false, false}, nullptr, note};
}
constexpr Rule above(double low, unsigned types = kAllTypes, const char* note = nullptr) {
  return {true, types, {low, std::numeric_limits<double>::infinity(), true, false}, nullptr, note};
}
constexpr Rule above_at_most(double low, double high, unsigned types = kAllTypes) {
  return {true, types, {low, high, true, false}, nullptr, nullptr};
}
constexpr Rule at_most(double high, unsigned types = kAllTypes, const char* note = nullptr) {
  return {
      true, types, {-std::numeric_limits<double>::infinity(), high, false, false}, nullptr, note};
}

// The upper bounds, and two lower ones, generous physical limits (see the
// notes): beyond them the model's sums overflow or the outputs' columns
// cannot hold the value.
inline constexpr double kMaxCoordinate = 1e8;       // map units: metres or feet
inline constexpr double kMinEvapZoneDepth = 0.1;    // cm
inline constexpr double kMinThickness = 0.01;       // cm
inline constexpr double kMaxWindSpeed = 300;        // km/h
inline constexpr double kMaxLeafAreaIndex = 20;     // -
inline constexpr double kMaxEvapZoneDepth = 5000;   // cm
inline constexpr double kMaxThickness = 100000;     // cm
inline constexpr double kConductivityLimit = 1000;  // cm/s, not reached
inline constexpr double kMaxDrainLength = 10000;    // m
inline constexpr double kMaxDrainSlope = 100;       // percent

// One field. Cell fields point into Record and SiteDesign, layer fields into
// Layer and the layer tables; a field without a state target is used by the
// reading itself (the layer count) or turned into a table (the humidities).
struct Field {
  const char* name;     // in messages ("layer 3 " before a layer field) and the guide
  int column;           // first column: of the record's first line, or within the layer group
  bool integer;         // I10 (else F10.0)
  const char* unit;     // as read; "-" for none
  const char* meaning;  // for the file guide
  Rule error{};         // outside it: an error
  Rule warning{};       // outside it: a warning (possible but implausible)
  int Record::*cell_int = nullptr;
  float Record::*cell_real = nullptr;
  int Layer::*layer_int = nullptr;
  float Layer::*layer_real = nullptr;
  int SiteDesign::*site_int = nullptr;
  float SiteDesign::*site_real = nullptr;
  Table<int, kMaxLayers> Layers::*layers_int = nullptr;
  Table<float, kMaxLayers> Layers::*layers_real = nullptr;
  const char* stored_as = nullptr;  // the state value it sets, for the guide
};

inline constexpr const char* kCoordinateNote =
    "1e+08 is farther out than any map coordinate in metres or feet: the Earth's circumference "
    "is 4e+07 m";

// The 15 cell fields, in column order.
inline constexpr std::array<Field, 15> kCellFields{{
    {.name = "cell number",
     .column = 1,
     .integer = true,
     .unit = "-",
     .meaning = "number of the cell; a number other than the record's place in the file is "
                "noted on the console and the record is used",
     .cell_int = &Record::cell_number,
     .site_int = &SiteDesign::cell_number,
     .stored_as = "cell_number"},
    {.name = "x coordinate",
     .column = 11,
     .integer = false,
     .unit = "map units",
     .meaning = "x coordinate of the cell (easting)",
     .error = inside(-kMaxCoordinate, kMaxCoordinate, kCoordinateNote),
     .cell_real = &Record::x,
     .site_real = &SiteDesign::cell_x,
     .stored_as = "cell_x"},
    {.name = "y coordinate",
     .column = 21,
     .integer = false,
     .unit = "map units",
     .meaning = "y coordinate of the cell (northing)",
     .error = inside(-kMaxCoordinate, kMaxCoordinate, kCoordinateNote),
     .cell_real = &Record::y,
     .site_real = &SiteDesign::cell_y,
     .stored_as = "cell_y"},
    {.name = "latitude",
     .column = 31,
     .integer = false,
     .unit = "degrees",
     .meaning = "latitude, negative in the southern hemisphere",
     .error = within(-90, 90),
     .cell_real = &Record::latitude,
     .site_real = &SiteDesign::latitude,
     .stored_as = "latitude"},
    {.name = "wind speed",
     .column = 41,
     .integer = false,
     .unit = "km/h",
     .meaning = "average wind speed",
     .error = at_least(0).up_to(kMaxWindSpeed,
                                "no site's average wind comes near 300 km/h; the windiest coasts "
                                "average about 80 km/h"),
     .cell_real = &Record::wind_speed,
     .site_real = &SiteDesign::wind_speed,
     .stored_as = "wind_speed (converted to mph)"},
    {.name = "humidity of quarter 1",
     .column = 51,
     .integer = false,
     .unit = "percent",
     .meaning = "relative humidity, days 1 to 91",
     .error = within(0, 100),
     .cell_real = &Record::humidity_1,
     .stored_as = "daily_humidity, days 1-91"},
    {.name = "humidity of quarter 2",
     .column = 61,
     .integer = false,
     .unit = "percent",
     .meaning = "relative humidity, days 92 to 182",
     .error = within(0, 100),
     .cell_real = &Record::humidity_2,
     .stored_as = "daily_humidity, days 92-182"},
    {.name = "humidity of quarter 3",
     .column = 71,
     .integer = false,
     .unit = "percent",
     .meaning = "relative humidity, days 183 to 274",
     .error = within(0, 100),
     .cell_real = &Record::humidity_3,
     .stored_as = "daily_humidity, days 183-274"},
    {.name = "humidity of quarter 4",
     .column = 81,
     .integer = false,
     .unit = "percent",
     .meaning = "relative humidity, days 275 to 366",
     .error = within(0, 100),
     .cell_real = &Record::humidity_4,
     .stored_as = "daily_humidity, days 275-366"},
    {.name = "growing season start",
     .column = 91,
     .integer = true,
     .unit = "day of year",
     .meaning = "first day of the growing season; start 0 with end 367 grows all year, start "
                "367 with end 0 never grows",
     .error = within(0, 367),
     .cell_int = &Record::season_start,
     .site_int = &SiteDesign::growing_season_start,
     .stored_as = "growing_season_start"},
    {.name = "growing season end",
     .column = 101,
     .integer = true,
     .unit = "day of year",
     .meaning = "last day of the growing season; a start after the end is a season across "
                "the new year",
     .error = within(0, 367),
     .cell_int = &Record::season_end,
     .site_int = &SiteDesign::growing_season_end,
     .stored_as = "growing_season_end"},
    {.name = "layer count",
     .column = 111,
     .integer = true,
     .unit = "-",
     .meaning = "number of layers, from the top down",
     .error = within(1, kMaxLayers),
     .cell_int = &Record::layers,
     .stored_as = "layer_count"},
    {.name = "maximum leaf area index",
     .column = 121,
     .integer = false,
     .unit = "-",
     .meaning = "maximum leaf area index of the vegetation",
     .error = at_least(0).up_to(kMaxLeafAreaIndex, "the densest canopies reach about 15"),
     .cell_real = &Record::max_lai,
     .site_real = &SiteDesign::max_leaf_area_index,
     .stored_as = "max_leaf_area_index"},
    {.name = "evaporative zone depth",
     .column = 131,
     .integer = false,
     .unit = "cm",
     .meaning = "depth from which water evaporates and is transpired",
     .error = at_least(kMinEvapZoneDepth, kAllTypes, "0.1 cm is thinner than any evaporative zone")
                  .up_to(kMaxEvapZoneDepth, "5000 cm (50 m) is deeper than any root zone"),
     .cell_real = &Record::evap_zone_depth,
     .site_real = &SiteDesign::evap_zone_depth,
     .stored_as = "evap_zone_depth (converted to inches)"},
    {.name = "curve number",
     .column = 141,
     .integer = false,
     .unit = "-",
     .meaning = "SCS runoff curve number",
     .error = above_at_most(0, 100),
     .warning = at_least(30, kAllTypes, "a curve number below 30 is rarely met"),
     .cell_real = &Record::curve_number,
     .site_real = &SiteDesign::curve_number,
     .stored_as = "curve_number"},
}};

// The 8 fields of a layer group, in column order (columns within the group).
inline constexpr std::array<Field, 8> kLayerFields{{
    {.name = "type",
     .column = 1,
     .integer = true,
     .unit = "-",
     .meaning = "1 vertical percolation layer, 2 lateral drainage layer, 3 barrier soil liner, "
                "4 flexible membrane liner",
     .error = {true,
               kAllTypes,
               {1, kMaxLayerTypes, false, false},
               "1 (vertical percolation), 2 (lateral drainage), 3 (barrier soil) or 4 "
               "(membrane)",
               nullptr},
     .layer_int = &Layer::type,
     .layers_int = &Layers::layer_type,
     .stored_as = "layer_type"},
    {.name = "thickness",
     .column = 11,
     .integer = false,
     .unit = "cm",
     .meaning = "thickness of the layer",
     .error =
         at_least(kMinThickness, kAllTypes, "0.01 cm is thinner than any membrane or soil layer")
             .up_to(kMaxThickness,
                    "100000 cm (1 km) is thicker than any soil, waste or liner layer"),
     .layer_real = &Layer::thickness,
     .layers_real = &Layers::thickness,
     .stored_as = "thickness (converted to inches by the set-up)"},
    {.name = "porosity",
     .column = 21,
     .integer = false,
     .unit = "vol/vol",
     .meaning = "total porosity (not used for a membrane)",
     .error = within(0, 1, kSoilTypes),
     .layer_real = &Layer::porosity,
     .layers_real = &Layers::porosity,
     .stored_as = "porosity"},
    {.name = "field capacity",
     .column = 31,
     .integer = false,
     .unit = "vol/vol",
     .meaning = "water content at field capacity (not used for a membrane)",
     .error = within(0, 1, kSoilTypes),
     .layer_real = &Layer::field_capacity,
     .layers_real = &Layers::field_capacity,
     .stored_as = "field_capacity"},
    {.name = "wilting point",
     .column = 41,
     .integer = false,
     .unit = "vol/vol",
     .meaning = "water content at the wilting point (not used for a membrane)",
     .error = within(0, 1, kSoilTypes),
     .layer_real = &Layer::wilting_point,
     .layers_real = &Layers::wilting_point,
     .stored_as = "wilting_point"},
    {.name = "conductivity",
     .column = 51,
     .integer = false,
     .unit = "cm/s",
     .meaning = "saturated hydraulic conductivity",
     .error = above(0, kAllTypes,
                    "a blank field reads as 0, which would make the layer "
                    "impermeable")
                  .under(kConductivityLimit,
                         "1000 cm/s (10 m/s) is beyond any gravel or drainage net, and the report "
                         "has room for 999.99999999"),
     .warning = at_most(1, kNotDrainTypes, "above 1 cm/s is coarser than clean gravel"),
     .layer_real = &Layer::conductivity,
     .layers_real = &Layers::sat_conductivity,
     .stored_as = "sat_conductivity"},
    {.name = "drainage length",
     .column = 61,
     .integer = false,
     .unit = "m",
     .meaning = "drainage length of a lateral drainage layer; 0 (or blank) is taken as 1 foot",
     .error =
         at_least(0, kDrainTypes)
             .up_to(kMaxDrainLength, "10000 m (10 km) is longer than any flow path to a drain"),
     .layer_real = &Layer::drain_length,
     .layers_real = &Layers::drain_length,
     .stored_as = "drain_length (converted to feet by the set-up)"},
    {.name = "drainage slope",
     .column = 71,
     .integer = false,
     .unit = "percent",
     .meaning = "slope of a lateral drainage layer; 0 (or blank) is taken as 0.00001 percent",
     .error =
         at_least(0, kDrainTypes)
             .up_to(kMaxDrainSlope,
                    "100 percent is 45 degrees, steeper than a drainage layer can be laid; the "
                    "height of the water on the liner has no solution beyond it"),
     .layer_real = &Layer::drain_slope,
     .layers_real = &Layers::drain_slope,
     .stored_as = "drain_slope"},
}};

// The fields' columns follow each other without gaps.
constexpr bool contiguous() {
  int c = 1;
  for (const Field& f : kCellFields) {
    if (f.column != c) return false;
    c += kFieldWidth;
  }
  if (c != kCellColumns + 1) return false;
  c = 1;
  for (const Field& f : kLayerFields) {
    if (f.column != c) return false;
    c += kFieldWidth;
  }
  return c == kGroupColumns + 1;
}
static_assert(contiguous());

// The index of the layer count and of the conductivity among the fields.
inline constexpr int kLayerCountField = 11;
inline constexpr int kConductivityField = 5;

// The value of a field in a record (layer fields: of layer `layer`, 1..20).
double value(const Field& f, const Record& r, int layer = 0);

// Where a field stands: the line of the record (0 the first line) and its
// columns on that line.
struct Place {
  int line = 0;
  int first = 0, last = 0;
};
Place place_of(const Field& f, int layer = 0);

enum class Severity { error, warning };

// A problem of a record's values. The caller says where the record is (for a
// run: the file and line; for the design builder: its table and row); the
// problem says which field, the value found and what is allowed.
struct Problem {
  Severity severity = Severity::error;
  int layer = 0;                 // layer 1..20 concerned; 0: the cell fields
  const Field* field = nullptr;  // the field at fault; null: the record as a whole
  double found = 0;              // value of `field`
  std::string message;           // "expected above 0, found 0 (...)"
};

// "layer 3 conductivity", "latitude", or "layer 3" / "record" for a problem
// of the record as a whole.
std::string label(const Problem& p);
// "layer 3 conductivity (columns 201-210): expected above 0, found 0 (...)",
// with the line of the record when it is not the first ("line +1, ").
std::string describe(const Problem& p);
// "above 0", "0 to 1", "0 or more", ...
std::string allowed_text(const Rule& rule);

// Copies the fields that have a state target into `s` (layers 1 to the layer
// count, at most 20), unconverted.
void store(const Record& r, SimulationState& s);

// Every problem of a record's values: the fields' rules, a liner as the first
// layer, more than five liner groups, the soil values the model corrects
// (warnings saying what it will use) and a soil-water curve that cannot be
// formed (wilting point and field capacity too close). Layer fields are
// checked for layers 1 to the layer count only.
std::vector<Problem> check_record(const Record& r);

// The record's text as the reader takes it: the cell fields and six layer
// groups on the first line, six groups per continuation line, each line ended
// by '\n'. Every number is written in 10 columns with as many digits as the
// column width allows (the shortest text that reads back the same value).
std::string write_record(const Record& r);

// The ten columns of a real field holding `v`, as write_record writes them:
// right-aligned, the shortest text that reads back as `v` when ten columns
// hold it, else as many digits as fit.
std::string real_field_text(float v);

// The table of the cell fields (or, with `layer_group`, of the fields of a
// layer group, columns within the group) as the file guide shows it, in
// Markdown: columns, layout, name, unit, the values allowed, the plausible
// values (a warning outside them) and the meaning.
std::string guide_table(bool layer_group);

// The fields whose bounds are physical limits chosen beyond any real site,
// with the values allowed and the reasons, as the file guide shows them
// (Markdown).
std::string guide_bounds_table();

}  // namespace lysim::design
