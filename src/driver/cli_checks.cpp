// Checks of the soil-water curves before the run, of the cell's state during
// it and of the output files after writing.
#include "driver/cli_checks.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "input/input.hpp"
#include "layout/layout.hpp"
#include "setup/setup.hpp"
#include "state/errors.hpp"

namespace lysim {
namespace {

constexpr int kGroupsPerLine = 6;
constexpr std::size_t kMaxListedProblems = 100;

// Lines a record takes, from its layer count; 1 when the count is not 1 to
// 20 (the check before the run reports such a record).
int record_lines(int layers) {
  // A count outside the range must not drive the line arithmetic, so the record is taken as its
  // first line alone.
  if (layers < 1 || layers > kMaxLayers) return 1;
  // Six layers fit on one line, 7 need two, and 20 give 1 + 19 / 6 = 4 lines.
  return 1 + (layers - 1) / kGroupsPerLine;
}

// Default stream formatting gives up to six significant digits and also prints NaN and infinity,
// which the messages here may have to show.
std::string number(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Columns of a field of layer k's group: field 0 is the type, 1 the
// thickness, 2 the porosity, 3 the field capacity, 4 the wilting point. The
// first line holds 15 site fields of 10 columns before its six groups.
std::string columns(int k, int field) {
  const int group = (k - 1) % kGroupsPerLine;
  // Columns count from 1. Layer 2, field 3 gives 150 + 80 + 30 + 1 = 261, so "columns 261-270";
  // layer 7 starts a continuation line without site fields, so its field 3 is at 31-40.
  const int first = (k <= kGroupsPerLine ? 150 : 0) + group * 80 + field * 10 + 1;
  return "columns " + std::to_string(first) + "-" + std::to_string(first + 9);
}

// An absolute name stands as it is; otherwise a slash is added only when the directory does not
// end in one.
std::string join_path(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == "." || (!name.empty() && name.front() == '/')) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Never returns. An err of 0 means no system reason is known, and the message then leaves it out.
[[noreturn]] void write_failed(const std::string& path, const std::string& role, int err) {
  std::string m = path + ": writing the " + role + " failed";
  if (err != 0) m += std::string(" (") + std::strerror(err) + ")";
  m += "; the file is incomplete";
  throw InputError(m);
}

// Every output file with its name and role, in the order they were opened.
template <class Files, class F>
void for_each_output(Files& files, const RunParameters& p, F&& f) {
  // Files is deduced as const or non-const RunFiles, so one list serves both the check that only
  // reads stream states and the one that flushes and closes.
  f(files.report, join_path(files.dir, p.report_file_name), std::string("detailed report"));
  f(files.annual, join_path(files.dir, p.annual_file_name), std::string("annual totals file"));
  for (int c = 1; c <= kSeriesComponents; ++c)
    f(files.series[c - 1], join_path(files.dir, p.series_file_names[c - 1]),
      "grid series file " + std::to_string(c));
}

}  // namespace

// Counts records without reading them in full: only the layer count, in columns 111-120 of a
// record's first line, is needed to know how many lines to pass over. A count of 14 gives three
// lines, so two are skipped.
int count_design_records(const std::string& path) {
  static const layout::Layout count_layout{"(110X,I10)"};
  layout::FileLines in(path, "soil and design file");
  int records = 0;
  while (!in.at_end()) {
    const std::string_view line = in.next();
    ++records;
    int layers = 0;
    try {
      const std::array<layout::Target, 1> t{{layers}};
      count_layout.read_line(line, t, in.name(), in.line_number());
    } catch (const InputError&) {
      // An unreadable count does not stop the counting; 0 makes record_lines return 1, so the next
      // line is taken as a new record.
      layers = 0;
    }
    // A file that ends inside a record still has that record counted.
    for (int extra = record_lines(layers) - 1; extra > 0 && !in.at_end(); --extra) in.next();
  }
  return records;
}

// Reads the first cell_count records and derives their curves with the same calls, in the same
// order, as simulate_cell, but runs no days. Problems are gathered over all the cells and thrown
// as one InputError, so a user sees them together.
void check_soil_curves(const std::string& path, int cell_count) {
  if (cell_count <= 0) return;
  layout::FileLines in(path, "soil and design file");
  auto state = std::make_unique<SimulationState>();  // large tables: not on the stack
  SimulationState& s = *state;
  std::vector<std::string> bad;
  int unlisted = 0;
  for (int cell = 1; cell <= cell_count; ++cell) {
    s.calendar.cell_ordinal = cell;
    read_cell_record(s, in);
    s.out.clear();  // the cell-number notice belongs to the run
    const int n = s.site.layer_count;
    const int first_line = in.line_number() - (record_lines(n) - 1);
    const Layers& l = s.layers;
    // The values as read: the set-up corrects them in place.
    std::array<float, kMaxLayers> porosity{}, fc{}, wp{};
    for (int j = 1; j <= n; ++j) {
      porosity[j - 1] = l.porosity[j];
      fc[j - 1] = l.field_capacity[j];
      wp[j - 1] = l.wilting_point[j];
    }
    layer_soil_characteristics(s);
    for (int j = 1; j <= n; ++j) {
      const float lambda = l.pore_size_index[j];
      const float psi = l.bubbling_pressure[j];
      // A NaN or infinity fails isfinite, and zero or negative values fail the comparison; both
      // parameters must pass for the layer to be accepted.
      const bool lambda_ok = std::isfinite(lambda) && lambda > 0.0f;
      const bool psi_ok = std::isfinite(psi) && psi > 0.0f;
      if (lambda_ok && psi_ok) continue;
      // Past the limit layers are only counted, so the total stays right: 130 bad layers give 100
      // listed and 30 more mentioned at the end.
      if (bad.size() >= kMaxListedProblems) {
        ++unlisted;
        continue;
      }
      const int line = first_line + (j - 1) / kGroupsPerLine;
      bad.push_back(in.name() + ":" + std::to_string(line) + ": cell " +
                    std::to_string(s.site.cell_number) + ", layer " + std::to_string(j) +
                    ": field capacity " + number(fc[j - 1]) + " (" + columns(j, 3) +
                    ") and wilting point " + number(wp[j - 1]) + " (" + columns(j, 4) +
                    ") with porosity " + number(porosity[j - 1]) + " (" + columns(j, 2) +
                    "): expected a field capacity far enough above the wilting point for a "
                    "soil-water curve, found pore-size index " + number(lambda) +
                    " and bubbling pressure " + number(psi));
    }
  }
  if (bad.empty()) return;
  std::string msg = "soil and design file " + path + ": " + std::to_string(bad.size() + unlisted) +
                    (bad.size() + unlisted == 1 ? " layer" : " layers") +
                    " with a degenerate soil-water curve:";
  for (const std::string& m : bad) msg += "\n  " + m;
  if (unlisted > 0) msg += "\n  (" + std::to_string(unlisted) + " more layers not listed)";
  throw InputError(msg);
}

// Called once the day's sum is known to be non-finite; it looks for the culprit and always ends in
// a throw, as its noreturn declaration requires.
void report_non_finite(const SimulationState& s) {
  const auto& d = s.day;
  const auto& b = s.sub;
  std::string what;
  double value = 0;
  auto test = [&](double v, const std::string& name) {
    // Once a name is stored, later values are ignored, so the order of the calls below decides
    // which quantity the message gives.
    if (what.empty() && !std::isfinite(v)) {
      what = name;
      value = v;
    }
  };
  test(d.runoff_today, "runoff");
  test(d.infiltration_today, "infiltration");
  test(d.et_today, "evapotranspiration");
  test(s.surface.snow_water, "snow water");
  for (int k = 1; k <= kMaxSubprofiles; ++k) {
    if (b.subprofile_seg_count[k] <= 0) continue;
    const std::string sub = " of subprofile " + std::to_string(k);
    test(b.percolation[k], "percolation" + sub);
    test(b.lateral_drainage[k], "lateral drainage" + sub);
    test(b.liner_head[k], "liner head" + sub);
  }
  for (int i = 1; i <= s.segs.seg_count; ++i)
    test(s.segs.seg_water_d[i], "water of segment " + std::to_string(i));
  std::ostringstream v;
  v << value;
  const bool warm_up = s.site.moisture_option < 2;
  throw InputError("cell " + std::to_string(s.site.cell_number) + " (record " +
                   std::to_string(s.calendar.cell_ordinal) + "), " +
                   (warm_up ? "warm-up year " : "year ") +
                   std::to_string(s.climate.climate_year) + ", day " +
                   std::to_string(s.calendar.day_of_year) + ": " +
                   (what.empty() ? std::string("a day's value") : what) +
                   ": expected a finite number, found " + v.str() +
                   "; the run stops before this cell's lines are written");
}

void check_output_streams(const RunFiles& files, const RunParameters& p) {
  // Saved first, because building the paths and role strings below may change errno.
  const int err = errno;
  for_each_output(files, p, [&](const std::ofstream& f, const std::string& path,
                                const std::string& role) {
    // Looks only at the state flags already set and does not flush, so text still in a buffer is
    // not covered; check_output_files does that.
    if (!f.good()) write_failed(path, role, err);
  });
}

void check_output_files(RunFiles& files, const RunParameters& p, bool close) {
  for_each_output(files, p, [&](std::ofstream& f, const std::string& path,
                                const std::string& role) {
    // Files that were not opened are passed over.
    if (!f.is_open()) return;
    // Cleared so that an error left by some earlier call is not given as the reason for this file.
    errno = 0;
    // Buffered text goes out here, so a full disk may show only now; the state is tested before
    // closing.
    f.flush();
    if (!f.good()) write_failed(path, role, errno);
    if (close) {
      f.close();
      // Closing can fail on its own and sets failbit, so it needs a second test. The first failure
      // throws, leaving later files unchecked.
      if (f.fail()) write_failed(path, role, errno);
    }
  });
}

}  // namespace lysim
