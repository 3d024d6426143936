// The design builder: one soil and design record per cell of the class
// raster that holds a value, numbered 1, 2, ... in rows from the north-west
// corner, written by the record's own writer and checked as the run reads it.
#include "design/builder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <set>

#include "base/errors.hpp"
#include "base/message_number.hpp"
#include "base/paths.hpp"
#include "design/assignment.hpp"
#include "design/raster.hpp"
#include "design/tables.hpp"
#include "design/value_text.hpp"
#include "input/design_fields.hpp"
#include "input/design_record.hpp"
#include "layout/layout.hpp"
#include "maps/count_text.hpp"
#include "maps/land_classes.hpp"

namespace lysim::builder {

// Of the soil and design record (input/design_fields.hpp).
using design::allowed_text;
using design::check_record;
using design::Field;
using design::kCellFields;
using design::kFieldWidth;
using design::kLayerFields;
using design::Layer;
using design::note_for;
using design::Place;
using design::place_of;
using design::Problem;
using design::Record;
using design::Rule;
using design::Severity;
using design::value;
using design::write_record;
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxListed = 100;

// ---- records from the tables -----------------------------------------------

// The record of a class: its layers and surface values and the site values;
// the fields of the cell (number, coordinates, latitude) are set per cell.
Record class_record(const Profile& p, const SurfaceRow& surface, const SiteValues& site) {
  Record r;
  r.cell_number = 1;
  r.latitude = 45.0f;  // any latitude the record allows
  r.wind_speed = site.wind_speed_kmh;
  r.humidity_1 = site.humidity_pct[0];
  r.humidity_2 = site.humidity_pct[1];
  r.humidity_3 = site.humidity_pct[2];
  r.humidity_4 = site.humidity_pct[3];
  r.season_start = site.growing_season_start;
  r.season_end = site.growing_season_end;
  r.max_lai = surface.max_leaf_area_index;
  r.evap_zone_depth = surface.evap_zone_depth_cm;
  r.curve_number = surface.curve_number;
  r.layers = static_cast<int>(p.layers.size());
  for (const LayerRow& l : p.layers) {
    Layer& g = r.layer[static_cast<std::size_t>(l.layer - 1)];
    g.type = l.type;
    g.thickness = l.thickness_cm;
    g.porosity = l.porosity;
    g.field_capacity = l.field_capacity;
    g.wilting_point = l.wilting_point;
    g.conductivity = l.conductivity_cm_s;
    g.drain_length = l.drain_length_m;
    g.drain_slope = l.drain_slope_pct;
  }
  return r;
}

// Surface values of a class the surface table does not hold, so that its
// profile can still be checked.
constexpr SurfaceRow kNeutralSurface{0, 1.0f, 10.0f, 70.0f};

// What is wrong, in the words of the tables: "1.3 is above 1".
std::string problem_text(const Problem& p) {
  if (p.field == nullptr || p.severity == Severity::warning) return p.message;
  const Rule& rule = p.field->error;
  const std::string v = message_number(p.found);
  std::string m;
  if (rule.allowed != nullptr)
    m = v + " is not " + rule.allowed;
  else if (rule.range.low_open ? !(p.found > rule.range.low) : p.found < rule.range.low)
    m = v + (rule.range.low_open ? " is not above " : " is below ") +
        message_number(rule.range.low);
  else
    m = v + (rule.range.high_open ? " is not below " : " is above ") +
        message_number(rule.range.high);
  if (const char* why = note_for(rule, p.found)) m += std::string(" (") + why + ")";
  return m;
}

// Where a problem of a class's record stands in the tables: the profile row
// of its layer, the surface row of the class or the line of a site key.
std::string table_place(const Problem& p, const DesignRequest& q, int cls, const Profile& profile,
                        const SurfaceRow& surface, const SiteValues& site) {
  const std::string c = "class " + std::to_string(cls);
  if (p.layer > 0) {
    const LayerRow& l = profile.layers[static_cast<std::size_t>(p.layer - 1)];
    std::string at =
        table_line(q.profiles, l.line) + ": " + c + ", layer " + std::to_string(p.layer);
    if (p.field != nullptr) at += ", " + std::string(column_of_field(*p.field));
    return at;
  }
  if (p.field == nullptr) return table_line(q.profiles, profile.first_line) + ": " + c;
  const std::string_view column = column_of_field(*p.field);
  if (const auto it = site.line.find(column); it != site.line.end())
    return q.site + ":" + std::to_string(it->second) + ": " + std::string(column);
  return table_line(q.surface, surface.line) + ": " + c + ", " + std::string(column);
}

// Every class of the tables through the record's own checks (fields' ranges,
// liners, soil-water curve, unusual values). Errors are thrown together;
// warnings are returned. A problem of the site values is said once.
std::vector<std::string> check_classes(const DesignRequest& q,
                                       const std::map<int, Profile>& profiles,
                                       const std::map<int, SurfaceRow>& surface,
                                       const SiteValues& site) {
  std::vector<std::string> errors, warnings;
  std::set<std::string> said;
  for (const auto& [cls, p] : profiles) {
    const auto s = surface.find(cls);
    const SurfaceRow& row = s != surface.end() ? s->second : kNeutralSurface;
    for (const Problem& problem : check_record(class_record(p, row, site))) {
      std::string m = table_place(problem, q, cls, p, row, site) + ": " + problem_text(problem);
      if (!said.insert(m).second) continue;
      (problem.severity == Severity::error ? errors : warnings).push_back(std::move(m));
    }
  }
  if (!errors.empty()) {
    std::string m = "the tables hold values the soil and design file does not allow:";
    for (std::size_t i = 0; i < errors.size() && i < kMaxListed; ++i) m += "\n  " + errors[i];
    if (errors.size() > kMaxListed)
      m += "\n  (" + std::to_string(errors.size() - kMaxListed) + " more problems not listed)";
    throw InputError(m);
  }
  return warnings;
}

// ---- exact texts ------------------------------------------------------------

// A computed value (a coordinate, a latitude) rounded to the digits that ten
// columns hold, so that the record's text gives it back exactly.
float to_ten_columns(double v) {
  char b[64];
  for (int digits = 9; digits >= 1; --digits) {
    const int n = std::snprintf(b, sizeof b, "%.*g", digits, v);
    if (n <= kFieldWidth) return std::strtof(b, nullptr);
  }
  return static_cast<float>(v);
}

// Whether field `f` (of layer `layer`) of the record text reads back, as the
// run reads it, as the record's value.
bool reads_back(const std::string& text, const Field& f, const Record& r, int layer = 0) {
  static const layout::Layout real{"(F10.0)"}, whole{"(I10)"};
  const Place at = place_of(f, layer);
  std::size_t start = 0;
  for (int line = 0; line < at.line; ++line) start = text.find('\n', start) + 1;
  const std::string_view field =
      std::string_view(text).substr(start + static_cast<std::size_t>(at.first - 1), kFieldWidth);
  try {
    if (f.integer) {
      int v = 0;
      whole.read_line(field, std::array<layout::Target, 1>{{v}});
      return v == value(f, r, layer);
    }
    float v = 0;
    real.read_line(field, std::array<layout::Target, 1>{{v}});
    return static_cast<double>(v) == value(f, r, layer);
  } catch (const InputError&) {
    return false;
  }
}

std::string not_exact(const Field& f, const Record& r, int layer = 0) {
  return message_number(value(f, r, layer)) + " (" +
         value_text(static_cast<float>(value(f, r, layer))) + ") cannot be written exactly in " +
         std::to_string(kFieldWidth) + " columns; round it to fewer significant digits";
}

// Every value a class's record takes from the tables is written exactly.
void require_exact_class_record(const DesignRequest& q, int cls, const Profile& p,
                                const SurfaceRow& surface, const SiteValues& site,
                                const Record& r) {
  const std::string text = write_record(r);
  std::vector<std::string> bad;
  for (const Field& f : kCellFields)
    if (!column_of_field(f).empty() && !reads_back(text, f, r))
      bad.push_back(table_place({Severity::error, 0, &f, 0, {}}, q, cls, p, surface, site) + ": " +
                    not_exact(f, r));
  for (int k = 1; k <= r.layers; ++k)
    for (const Field& f : kLayerFields)
      if (!reads_back(text, f, r, k))
        bad.push_back(table_place({Severity::error, k, &f, 0, {}}, q, cls, p, surface, site) +
                      ": " + not_exact(f, r, k));
  if (bad.empty()) return;
  std::string m = "values that ten columns cannot hold exactly:";
  for (const std::string& b : bad) m += "\n  " + b;
  throw InputError(m);
}

const Field& cell_field(std::string_view name) {
  for (const Field& f : kCellFields)
    if (name == f.name) return f;
  std::abort();  // every cell field the builder sets is declared
}

// ---- the output apart from the inputs -------------------------------------

// An input of the builder, by the option that names it.
struct NamedInput {
  std::string option;  // "--site site.txt", "a file of the raster of --classes c.tif"
  std::string path;
};

// The output is none of the inputs: it would replace one (the file that is
// read is the one written over).
void require_output_apart(const std::string& output, const std::vector<NamedInput>& inputs,
                          const std::string& option = "--output",
                          const std::string& what = "the soil and design file") {
  for (const NamedInput& in : inputs)
    if (same_file(output, in.path))
      throw InputError(option + " " + output + " is " + in.option + ": " + what +
                       " written would replace an input; name another output file");
}

// What the file written goes in place of is a file, or nothing yet: a
// folder there would stop the renaming after another file was put in place.
void require_replaceable(const std::string& path, const std::string& what) {
  if (const std::string b = unreplaceable(path); !b.empty())
    throw InputError(what + " " + path + ": " + b +
                     " is there, which the file written cannot replace; remove it or name "
                     "another file");
}

std::vector<NamedInput> named_inputs(const DesignRequest& q) {
  std::vector<NamedInput> inputs{{"--classes " + q.classes, q.classes},
                                 {"--profiles " + q.profiles, q.profiles},
                                 {"--surface " + q.surface, q.surface},
                                 {"--site " + q.site, q.site}};
  for (const auto& [column, path] : q.overrides)
    inputs.push_back({"--override " + column + "=" + path, path});
  if (!q.stations.empty()) inputs.push_back({"--stations " + q.stations, q.stations});
  if (!q.station_zones.empty())
    inputs.push_back({"--station-zones " + q.station_zones, q.station_zones});
  return inputs;
}

// The side files GDAL reads with a raster (a world file, .aux.xml, .prj).
void add_raster_files(std::vector<NamedInput>& inputs, const Raster& r, const std::string& named) {
  for (const std::string& f : r.files())
    if (f != r.path()) inputs.push_back({f + ", a file of the raster of " + named, f});
}

// A temporary file beside the output, removed unless it is renamed into
// place.
class TempFile {
 public:
  explicit TempFile(const fs::path& target, std::string role = "soil and design file")
      : role_(std::move(role)) {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(tmpl.data());
    if (fd < 0)
      throw InputError(role_ + " " + target.string() + ": cannot create a file in the folder " +
                       dir.string() + " (" + std::strerror(errno) + ")");
    path_ = tmpl;
    // mkstemp makes the file private; the design file gets the mode of the
    // file it replaces, or the usual mode.
    struct stat before {};
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, ::stat(target.c_str(), &before) == 0 ? before.st_mode & 07777
                                                    : static_cast<mode_t>(0666 & ~mask));
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
      ::close(fd);
      fs::remove(path_);
      throw InputError(role_ + " " + target.string() + ": cannot write " + path_);
    }
  }
  ~TempFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!path_.empty()) {
      std::error_code ec;
      fs::remove(path_, ec);
    }
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& path() const { return path_; }
  void write(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) fail();
  }
  // Closes the file once its bytes are on the disk, so that the renamed
  // file is never found empty after a power cut.
  void close() {
    // A file system that cannot synchronise (EINVAL) has nothing to wait for.
    const bool synced = std::fflush(file_) == 0 &&
                        (::fsync(fileno(file_)) == 0 || errno == EINVAL || errno == ENOTSUP);
    const int r = std::fclose(file_);
    file_ = nullptr;
    if (!synced || r != 0) fail();
  }
  void rename_to(const fs::path& target) {
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec)
      throw InputError(role_ + " " + target.string() + ": cannot be replaced (" + ec.message() +
                       ")");
    path_.clear();
  }

 private:
  [[noreturn]] void fail() {
    throw InputError(role_ + ": writing " + path_ + " failed (" + std::strerror(errno) + ")");
  }
  std::string role_;
  std::string path_;
  std::FILE* file_ = nullptr;
};

std::string count_text(long long n) { return maps::grouped_thousands(n); }

std::string cells_text(long long n) { return count_text(n) + (n == 1 ? " cell" : " cells"); }

// Class codes of the raster's cells; whole numbers only.
std::optional<int> class_code(double v) {
  if (v != std::floor(v) || v < std::numeric_limits<int>::min() ||
      v > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(v);
}

std::string cell_place(const Raster& r, int row, int col) {
  return r.path() + ": row " + std::to_string(row + 1) + ", column " + std::to_string(col + 1);
}

// Counts the cells of each class and checks that every code is a whole
// number.
void count_classes(const Raster& classes, DesignSummary& s) {
  std::vector<double> row;
  std::vector<std::string> bad;
  for (int r = 0; r < classes.rows(); ++r) {
    classes.read_row(r, row);
    for (int c = 0; c < classes.columns(); ++c) {
      const double v = row[static_cast<std::size_t>(c)];
      if (classes.is_nodata(v)) {
        ++s.nodata_cells;
      } else if (const auto code = class_code(v)) {
        ++s.cells_per_class[*code];
      } else if (bad.size() < kMaxListed) {
        bad.push_back(cell_place(classes, r, c) + ": " + value_text(v) +
                      " is not a whole-number class code");
      }
    }
  }
  if (!bad.empty()) {
    std::string m = "class raster " + classes.path() + ": the class codes must be whole numbers:";
    for (const std::string& b : bad) m += "\n  " + b;
    throw InputError(m);
  }
}

// Every class of the raster needs a profile and surface values.
void require_tables_for_classes(const DesignSummary& s, const DesignRequest& q,
                                const std::map<int, Profile>& profiles,
                                const std::map<int, SurfaceRow>& surface) {
  std::string missing_profile, missing_surface;
  for (const auto& [cls, n] : s.cells_per_class) {
    const std::string item = "\n  class " + std::to_string(cls) + " (" + cells_text(n) + ")";
    if (!profiles.count(cls)) missing_profile += item;
    if (!surface.count(cls)) missing_surface += item;
  }
  std::string m;
  if (!missing_profile.empty())
    m += "class raster " + q.classes + ": classes without a profile in " + q.profiles + ":" +
         missing_profile;
  if (!missing_surface.empty())
    m += std::string(m.empty() ? "" : "\n") + "class raster " + q.classes +
         ": classes without a row in " + q.surface + ":" + missing_surface;
  if (!m.empty()) throw InputError(m);
}

// A raster that overrides a field of the record cell by cell.
struct Override {
  const Field* field = nullptr;
  std::string column;
  std::unique_ptr<Raster> raster;
  std::vector<double> row;
};

float& field_of(Record& r, const Field& f) { return r.*f.cell_real; }

}  // namespace

const std::vector<std::string_view>& override_columns() {
  static const std::vector<std::string_view> c{"curve_number", "evap_zone_depth_cm",
                                               "max_leaf_area_index"};
  return c;
}

DesignSummary build_design_file(const DesignRequest& q) {
  std::vector<NamedInput> inputs = named_inputs(q);
  // The design file and its side file of land classes (removed and
  // replaced with it).
  const auto require_outputs_apart = [&] {
    require_output_apart(q.output, inputs);
    require_output_apart(maps::land_classes_path(q.output), inputs,
                         "the side file of --output " + q.output + ",",
                         "the side file of land classes");
  };
  require_outputs_apart();
  require_replaceable(q.output, "--output");
  require_replaceable(maps::land_classes_path(q.output), "the side file of land classes");
  if (!q.assignment.empty()) require_replaceable(q.assignment, "--assignment");
  // Tables first: they are small, and their problems are the commonest.
  const std::map<int, Profile> profiles = read_profiles(q.profiles);
  const std::map<int, SurfaceRow> surface = read_surface(q.surface);
  const SiteValues site = read_site(q.site);
  DesignSummary s;
  s.warnings = check_classes(q, profiles, surface, site);

  const Raster classes(q.classes, "class raster");
  classes.require_design_grid();
  if (!classes.has_crs() && !q.latitude)
    throw InputError("class raster " + q.classes +
                     ": no coordinate reference system, so the latitude of the cells is "
                     "unknown; give it one (gdal_edit.py -a_srs EPSG:...) or give --latitude");
  std::vector<Override> overrides;
  for (const auto& [column, path] : q.overrides) {
    Override o{field_of_column(column),
               column,
               std::make_unique<Raster>(path, "override raster of " + column),
               {}};
    o.raster->require_same_grid(classes);
    add_raster_files(inputs, *o.raster, "--override " + column + "=" + path);
    overrides.push_back(std::move(o));
  }
  add_raster_files(inputs, classes, "--classes " + q.classes);
  require_outputs_apart();
  std::unique_ptr<StationAssigner> assigner;
  if (!q.assignment.empty()) {
    assigner = q.stations.empty() ? StationAssigner::zones(q.station_zones, classes)
                                  : StationAssigner::nearest(q.stations);
    for (const std::string& f : assigner->files()) {
      if (f == q.station_zones || f == q.stations) continue;
      inputs.push_back({q.stations.empty()
                            ? f + ", a file of the raster of --station-zones " + q.station_zones
                            : f + ", a climate file of the station table --stations " + q.stations,
                        f});
    }
    require_outputs_apart();
    inputs.push_back({"--output " + q.output, q.output});
    inputs.push_back({"the side file of land classes of --output " + q.output,
                      maps::land_classes_path(q.output)});
    require_output_apart(q.assignment, inputs, "--assignment", "the assignment");
    s.station_source = assigner->source();
  }

  count_classes(classes, s);
  if (s.cells_per_class.empty())
    throw InputError("class raster " + q.classes + ": no cell holds a class (all " +
                     cells_text(s.nodata_cells) + " are no-data)");
  require_tables_for_classes(s, q, profiles, surface);

  // The record of every class of the raster, its values written exactly.
  std::map<int, Record> records;
  for (const auto& [cls, n] : s.cells_per_class) {
    const Record r = class_record(profiles.at(cls), surface.at(cls), site);
    require_exact_class_record(q, cls, profiles.at(cls), surface.at(cls), site, r);
    records.emplace(cls, r);
  }
  const Field& x_field = cell_field("x coordinate");
  const Field& y_field = cell_field("y coordinate");
  const Field& latitude_field = cell_field("latitude");

  // The records, row by row from the north, and the land class of each in
  // the side file the maps of a run read (maps/land_classes.hpp).
  TempFile out(q.output);
  const std::string classes_path = maps::land_classes_path(q.output);
  TempFile side(classes_path);
  side.write(maps::land_classes_header(fs::path(q.output).filename().string()));
  std::optional<TempFile> stations;
  if (assigner) {
    stations.emplace(q.assignment, "assignment of the cells to stations");
    stations->write("cell,station\n");
  }
  std::vector<std::string> bad, unusual, homeless;
  std::size_t homeless_count = 0;
  std::vector<double> class_row, latitudes;
  std::string text, side_text, station_text, problem;
  int cell = 0;
  for (int row = 0; row < classes.rows(); ++row) {
    classes.read_row(row, class_row);
    if (q.latitude)
      latitudes.assign(class_row.size(), *q.latitude);
    else
      classes.row_latitudes(row, latitudes);
    for (Override& o : overrides) o.raster->read_row(row, o.row);
    text.clear();
    side_text.clear();
    station_text.clear();
    for (int col = 0; col < classes.columns(); ++col) {
      const std::size_t i = static_cast<std::size_t>(col);
      if (classes.is_nodata(class_row[i])) continue;
      ++cell;
      const int cls = *class_code(class_row[i]);
      const std::string at = cell_place(classes, row, col) + " (cell " + std::to_string(cell) +
                             ", class " + std::to_string(cls) + ")";
      Record r = records.at(cls);
      r.cell_number = cell;
      r.x = to_ten_columns(classes.centre_x(col));
      r.y = to_ten_columns(classes.centre_y(row));
      r.latitude = to_ten_columns(latitudes[i]);
      side_text += maps::land_class_line({cell, cell, r.x, r.y, cls});
      if (assigner) {
        const std::string station =
            assigner->station(classes.centre_x(col), classes.centre_y(row), problem);
        if (station.empty() && homeless_count++ < kMaxListed)
          homeless.push_back(at + ": " + problem);
        if (!station.empty()) {
          station_text += assignment_line(cell, station);
          ++s.cells_per_station[station];
        }
      }
      std::vector<const Field*> varying{&x_field, &y_field, &latitude_field};
      if (!latitude_field.error.range.contains(r.latitude) && bad.size() < kMaxListed)
        bad.push_back(at + ": latitude " + message_number(r.latitude) + " is outside " +
                      allowed_text(latitude_field.error));
      for (const Override& o : overrides) {
        const double v = o.row[i];
        if (o.raster->is_nodata(v)) continue;  // the class's value stays
        const Field& f = *o.field;
        const float value = static_cast<float>(v);
        const std::string where = o.raster->path() + ": row " + std::to_string(row + 1) +
                                  ", column " + std::to_string(col + 1) + " (cell " +
                                  std::to_string(cell) + ", class " + std::to_string(cls) +
                                  "): " + o.column + ": ";
        if (!f.error.range.contains(value)) {
          if (bad.size() < kMaxListed)
            bad.push_back(where + problem_text({Severity::error, 0, &f, value, {}}));
          continue;
        }
        if (f.warning.used && !f.warning.range.contains(value) && unusual.size() < kMaxListed)
          unusual.push_back(where + message_number(value) + ", possible but unusual: usually " +
                            allowed_text(f.warning));
        field_of(r, f) = value;
        varying.push_back(&f);
      }
      const std::size_t start = text.size();
      text += write_record(r);
      const std::string written = text.substr(start);
      for (const Field* f : varying)
        if (!reads_back(written, *f, r) && bad.size() < kMaxListed)
          bad.push_back(at + ": " + f->name + ": " + not_exact(*f, r));
    }
    out.write(text);
    side.write(side_text);
    if (stations) stations->write(station_text);
  }
  if (!bad.empty()) {
    std::string m = "values of the cells the soil and design file does not allow:";
    for (const std::string& b : bad) m += "\n  " + b;
    throw InputError(m);
  }
  if (!homeless.empty()) {
    std::string m = cells_text(static_cast<long long>(homeless_count)) +
                    " without a climate station (" + s.station_source + "):";
    for (const std::string& h : homeless) m += "\n  " + h;
    if (homeless_count > homeless.size())
      m += "\n  and " + count_text(static_cast<long long>(homeless_count - homeless.size())) +
           " more";
    throw InputError(m);
  }
  s.warnings.insert(s.warnings.end(), unusual.begin(), unusual.end());
  out.close();
  s.cells_written = cell;
  // The file as the run will see it: every record read and checked by the
  // run's own reader (a fault of this program, should it ever fail).
  check_design_file(out.path(), cell);
  side.close();
  // The side file of an earlier design file must not outlive it: it goes
  // first, and the new one follows the new design file.
  std::error_code ec;
  fs::remove(classes_path, ec);
  if (stations) stations->close();
  out.rename_to(q.output);
  side.rename_to(classes_path);
  if (stations) stations->rename_to(q.assignment);
  return s;
}

std::string summary_text(const DesignSummary& s, const DesignRequest& q) {
  const std::string& output = q.output;
  std::string t = "lysim-design: " + count_text(s.cells_written) +
                  (s.cells_written == 1 ? " record" : " records") + " written to " + output +
                  "\n  cells per class:";
  for (const auto& [cls, n] : s.cells_per_class)
    t += "\n    class " + std::to_string(cls) + ": " + count_text(n);
  t += "\n  cells skipped as no-data: " + count_text(s.nodata_cells) + "\n";
  t += "  land class of each record: " + maps::land_classes_path(output) + "\n";
  if (q.assignment.empty()) return t;
  t += "  climate station of each cell: " + q.assignment + " (" + s.station_source + "), " +
       count_text(static_cast<long long>(s.cells_per_station.size())) +
       (s.cells_per_station.size() == 1 ? " station" : " stations") + " with cells";
  if (s.cells_per_station.size() > 20) return t + "\n";
  t += ":";
  for (const auto& [station, n] : s.cells_per_station)
    t += "\n    " + station + ": " + cells_text(n);
  return t + "\n";
}

}  // namespace lysim::builder
