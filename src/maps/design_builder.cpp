// The design builder: one soil and design record per cell of the class
// raster that holds a value, numbered 1, 2, ... in rows from the north-west
// corner, written with the record's layout and checked as the run reads it.
#include "maps/design_builder.hpp"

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

#include "input/design_checks.hpp"
#include "input/input.hpp"
#include "layout/layout.hpp"
#include "maps/design_raster.hpp"
#include "maps/design_text.hpp"
#include "maps/tables.hpp"
#include "state/errors.hpp"

namespace lysim::design {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxListed = 100;
constexpr int kFieldsPerLayer = 8;

// The record's layout, with its real fields taken as prepared texts (A10,
// right-aligned) so that every value reads back as written: 15 cell fields
// and six layer groups on the first line, six groups on each further line.
const layout::Layout& record_write_layout() {
  static const layout::Layout L{"(I10,8A10,3I10,3A10,6(I10,7A10))"};
  return L;
}

// The texts of a class's layers: type, then the seven real fields.
struct LayerTexts {
  int type = 0;
  std::array<std::string, kFieldsPerLayer - 1> reals;
};

// A value of the tables or an override written exactly; a value that does
// not fit names where it came from.
std::string field_text(float v, const std::string& where) {
  try {
    return exact_field(v);
  } catch (const InputError& e) {
    throw InputError(where + e.what());
  }
}

std::string computed_text(double v, const std::string& where) {
  try {
    return fitting_field(v);
  } catch (const InputError& e) {
    throw InputError(where + e.what());
  }
}

std::vector<LayerTexts> layer_texts(const std::string& file, int cls, const Profile& p) {
  std::vector<LayerTexts> out;
  for (const LayerRow& l : p.layers) {
    const std::string where = file + ":" + std::to_string(l.line) + ": class " +
                              std::to_string(cls) + ", layer " + std::to_string(l.layer) + ": ";
    LayerTexts t;
    t.type = l.type;
    const std::array<float, 7> v{l.thickness_cm,   l.porosity,          l.field_capacity,
                                 l.wilting_point,  l.conductivity_cm_s, l.drain_length_m,
                                 l.drain_slope_pct};
    for (std::size_t i = 0; i < v.size(); ++i) t.reals[i] = field_text(v[i], where);
    out.push_back(std::move(t));
  }
  return out;
}

// The texts of one record's cell fields, in file order.
struct CellTexts {
  std::string x, y, latitude, wind;
  std::array<std::string, 4> humidity;
  int season_start = 0, season_end = 0;
  std::string lai, depth, cn;
};

void append_record(std::string& out, int cell_number, const CellTexts& c,
                   const std::vector<LayerTexts>& layers) {
  thread_local std::vector<layout::Value> v;
  v.clear();
  v.emplace_back(cell_number);
  v.emplace_back(c.x);
  v.emplace_back(c.y);
  v.emplace_back(c.latitude);
  v.emplace_back(c.wind);
  for (const std::string& h : c.humidity) v.emplace_back(h);
  v.emplace_back(c.season_start);
  v.emplace_back(c.season_end);
  v.emplace_back(static_cast<int>(layers.size()));
  v.emplace_back(c.lai);
  v.emplace_back(c.depth);
  v.emplace_back(c.cn);
  for (const LayerTexts& l : layers) {
    v.emplace_back(l.type);
    for (const std::string& r : l.reals) v.emplace_back(r);
  }
  record_write_layout().write(out, v);
}

// A temporary file beside the output, removed unless it is renamed into
// place.
class TempFile {
 public:
  explicit TempFile(const fs::path& target) {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(tmpl.data());
    if (fd < 0)
      throw InputError("soil and design file " + target.string() +
                       ": cannot create a file in the folder " + dir.string() + " (" +
                       std::strerror(errno) + ")");
    path_ = tmpl;
    // mkstemp makes the file private; the design file gets the usual mode.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, static_cast<mode_t>(0666 & ~mask));
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
      ::close(fd);
      fs::remove(path_);
      throw InputError("soil and design file " + target.string() + ": cannot write " + path_);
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
  void close() {
    const int r = std::fclose(file_);
    file_ = nullptr;
    if (r != 0) fail();
  }
  void rename_to(const fs::path& target) {
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec)
      throw InputError("soil and design file " + target.string() + ": cannot be replaced (" +
                       ec.message() + ")");
    path_.clear();
  }

 private:
  [[noreturn]] void fail() {
    throw InputError("soil and design file: writing " + path_ + " failed (" + std::strerror(errno) +
                     ")");
  }
  std::string path_;
  std::FILE* file_ = nullptr;
};

// Runs the run's own checks of the soil and design file on the class's
// profile alone (one record with neutral surface values), so that a problem
// names the class and its table lines.
void check_profile_as_run(const std::string& profiles_path, int cls, const Profile& p,
                          const std::vector<LayerTexts>& layers, const fs::path& output) {
  CellTexts c{"0.0", "0.0", "45.0", "10.0", {"70.0", "70.0", "70.0", "70.0"},
              100,   300,   "1.0",  "10.0", "70.0"};
  std::string record;
  append_record(record, 1, c, layers);
  TempFile probe(output);
  probe.write(record);
  probe.close();
  try {
    check_design_file(probe.path(), 1);
    check_soil_curves(probe.path(), 1);
  } catch (const InputError& e) {
    throw InputError("profiles table " + profiles_path + ":" + std::to_string(p.first_line) +
                     ": class " + std::to_string(cls) +
                     ": its layers fail the check of the soil and design record:\n" + e.what());
  }
}

std::string count_text(long long n) {
  std::string s = std::to_string(n);
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3)
    s.insert(static_cast<std::size_t>(i), ",");
  return s;
}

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

struct Override {
  std::string column;
  std::unique_ptr<Raster> raster;
  std::vector<double> row;
};

}  // namespace

const std::vector<std::string_view>& override_columns() {
  static const std::vector<std::string_view> c{"curve_number", "evap_zone_depth_cm",
                                               "max_leaf_area_index"};
  return c;
}

DesignSummary build_design_file(const DesignRequest& q) {
  // Tables first: they are small, and their problems are the commonest.
  const std::map<int, Profile> profiles = read_profiles(q.profiles);
  const std::map<int, SurfaceRow> surface = read_surface(q.surface);
  const SiteValues site = read_site(q.site);

  const Raster classes(q.classes, "class raster");
  classes.require_design_grid();
  if (!classes.has_crs() && !q.latitude)
    throw InputError("class raster " + q.classes +
                     ": no coordinate reference system, so the latitude of the cells is "
                     "unknown; give it one (gdal_edit.py -a_srs EPSG:...) or give --latitude");
  std::vector<Override> overrides;
  for (const auto& [column, path] : q.overrides) {
    Override o{column, std::make_unique<Raster>(path, "override raster of " + column), {}};
    o.raster->require_same_grid(classes);
    overrides.push_back(std::move(o));
  }

  DesignSummary s;
  count_classes(classes, s);
  if (s.cells_per_class.empty())
    throw InputError("class raster " + q.classes + ": no cell holds a class (all " +
                     cells_text(s.nodata_cells) + " are no-data)");
  require_tables_for_classes(s, q, profiles, surface);
  s.warnings = table_warnings(profiles, surface, q.profiles, q.surface);

  // The texts of every used class's layers, each profile checked as the run
  // checks a record.
  std::map<int, std::vector<LayerTexts>> layers;
  for (const auto& [cls, n] : s.cells_per_class) {
    const Profile& p = profiles.at(cls);
    layers[cls] = layer_texts(q.profiles, cls, p);
    check_profile_as_run(q.profiles, cls, p, layers[cls], q.output);
  }
  // Texts of the site values and of each class's surface values.
  const std::string site_where = q.site + ": ";
  CellTexts base;
  base.wind = field_text(site.wind_speed_kmh, site_where + "wind_speed_kmh: ");
  for (std::size_t i = 0; i < 4; ++i)
    base.humidity[i] =
        field_text(site.humidity_pct[i], site_where + "humidity_q" + std::to_string(i + 1) + ": ");
  base.season_start = site.growing_season_start;
  base.season_end = site.growing_season_end;
  std::map<int, std::array<std::string, 3>> surface_texts;  // lai, depth, cn
  for (const auto& [cls, n] : s.cells_per_class) {
    const SurfaceRow& r = surface.at(cls);
    const std::string where =
        q.surface + ":" + std::to_string(r.line) + ": class " + std::to_string(cls) + ", ";
    surface_texts[cls] = {field_text(r.max_leaf_area_index, where + "max_leaf_area_index: "),
                          field_text(r.evap_zone_depth_cm, where + "evap_zone_depth_cm: "),
                          field_text(r.curve_number, where + "curve_number: ")};
  }

  // The records, row by row from the north.
  TempFile out(q.output);
  std::vector<std::string> bad;
  std::vector<double> class_row, latitudes;
  std::string text;
  int cell = 0;
  for (int r = 0; r < classes.rows(); ++r) {
    classes.read_row(r, class_row);
    if (q.latitude)
      latitudes.assign(class_row.size(), *q.latitude);
    else
      classes.row_latitudes(r, latitudes);
    for (Override& o : overrides) o.raster->read_row(r, o.row);
    base.y = computed_text(classes.centre_y(r), cell_place(classes, r, 0) + ": y coordinate: ");
    text.clear();
    for (int c = 0; c < classes.columns(); ++c) {
      const std::size_t i = static_cast<std::size_t>(c);
      if (classes.is_nodata(class_row[i])) continue;
      ++cell;
      const int cls = *class_code(class_row[i]);
      CellTexts t = base;
      t.x = computed_text(classes.centre_x(c), cell_place(classes, r, c) + ": x coordinate: ");
      const float lat = static_cast<float>(latitudes[i]);
      if (!(lat >= -90.0f && lat <= 90.0f))
        bad.push_back(cell_place(classes, r, c) + " (cell " + std::to_string(cell) +
                      "): latitude " + value_text(lat) + " is outside -90 to 90");
      t.latitude = computed_text(latitudes[i], cell_place(classes, r, c) + ": latitude: ");
      const auto& st = surface_texts.at(cls);
      t.lai = st[0];
      t.depth = st[1];
      t.cn = st[2];
      for (const Override& o : overrides) {
        const double v = o.row[i];
        if (o.raster->is_nodata(v)) continue;  // the class's value stays
        const std::string where = cell_place(*o.raster, r, c) + " (cell " + std::to_string(cell) +
                                  ", class " + std::to_string(cls) + "): " + o.column + ": ";
        const float f = static_cast<float>(v);
        if (const std::string p = surface_value_problem(o.column, f); !p.empty()) {
          if (bad.size() < kMaxListed) bad.push_back(where + p);
          continue;
        }
        std::string& target = o.column == "curve_number"         ? t.cn
                              : o.column == "evap_zone_depth_cm" ? t.depth
                                                                 : t.lai;
        target = field_text(f, where);
      }
      append_record(text, cell, t, layers.at(cls));
    }
    out.write(text);
  }
  if (!bad.empty()) {
    std::string m = "override rasters of " + q.classes +
                    ": values the soil and design file "
                    "does not allow:";
    for (const std::string& b : bad) m += "\n  " + b;
    throw InputError(m);
  }
  out.close();
  s.cells_written = cell;
  // The file as the run will see it: every record read and checked by the
  // run's own reader (a fault of this program, should it ever fail).
  check_design_file(out.path(), cell);
  out.rename_to(q.output);
  return s;
}

std::string summary_text(const DesignSummary& s, const std::string& output) {
  std::string t = "lysim-design: " + count_text(s.cells_written) +
                  (s.cells_written == 1 ? " record" : " records") + " written to " + output +
                  "\n  cells per class:";
  for (const auto& [cls, n] : s.cells_per_class)
    t += "\n    class " + std::to_string(cls) + ": " + count_text(n);
  t += "\n  cells skipped as no-data: " + count_text(s.nodata_cells) + "\n";
  return t;
}

}  // namespace lysim::design
