// The soil and design record of a grid cell: cell number and coordinates, the
// site values of the evapotranspiration, the curve number and up to 20 layers,
// six layer groups per line. Also the frozen-soil start values and the thaw
// constants that come from the winter radiation of the site.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/errors.hpp"
#include "input/climate.hpp"
#include "input/design_fields.hpp"
#include "input/design_record.hpp"

namespace lysim {
namespace {

using design::kGroupsPerLine;
constexpr std::size_t kMaxListedProblems = 100;

// The record as it stands in the file, and where it stands.
struct DesignRecord : design::Record {
  int first_line = 0;   // line of the file the record starts on
  int lines_total = 1;  // lines the record takes, by its layer count
  int lines_read = 0;   // lines taken from the file so far
  bool count_known = false;
  // Faults of the record's text that its values cannot show: a tab, a line
  // that ends before a field the record needs. Each names its line.
  std::vector<std::string> text_problems;
};

// A tab moves the following text to columns the writer did not mean; a
// carriage return inside a line means lines ended by it alone, read as one.
void check_characters(std::string_view line, int line_number, const std::string& file,
                      DesignRecord& r) {
  const std::size_t tab = line.find('\t');
  if (tab != std::string_view::npos)
    r.text_problems.push_back(file + ":" + std::to_string(line_number) +
                              ": a tab character in column " + std::to_string(tab + 1) +
                              ": fixed-column files need blanks, not tabs");
  std::string cr = layout::carriage_return_problem(line, file, line_number);
  if (!cr.empty()) r.text_problems.push_back(std::move(cr));
}

// A line must hold the last cell field (first line) and the conductivity of
// every layer group it holds: a record cut in the middle of a layer would
// read the rest as zeros. A field the line ends in counts when its part on
// the line is not blank (an editor may have cut trailing blanks). The
// drainage length and slope may be left off the end of a line (they read as
// 0).
void check_length(std::string_view line, int line_number, int first_layer, int last_layer,
                  const std::string& file, const std::string& cell, DesignRecord& r) {
  const int length = static_cast<int>(line.size());
  auto holds = [&](const design::Place& p) {
    if (length >= p.last) return true;
    if (length < p.first) return false;
    return line.substr(static_cast<std::size_t>(p.first - 1)).find_first_not_of(' ') !=
           std::string_view::npos;
  };
  auto cut = [&](const std::string& what, const design::Place& p) {
    r.text_problems.push_back(
        file + ":" + std::to_string(line_number) + ": " + cell + ", " + what +
        "the line ends at column " + std::to_string(length) + ", without the " +
        (what.empty() ? "cell fields' last field" : "layer's conductivity") + " (columns " +
        std::to_string(p.first) + "-" + std::to_string(p.last) +
        "); only the drainage length and slope may be left off");
  };
  if (first_layer == 1) {
    const design::Place last_cell_field = design::place_of(design::kCellFields.back());
    if (!holds(last_cell_field)) return cut("", last_cell_field);
  }
  const design::Field& conductivity = design::kLayerFields[design::kConductivityField];
  for (int k = first_layer; k <= last_layer; ++k) {
    const design::Place p = design::place_of(conductivity, k);
    if (!holds(p)) return cut("layer " + std::to_string(k) + ": ", p);
  }
}

// The layout of a record line, from the table of fields: the cell fields
// (first line only) and six layer groups.
std::string layout_text(bool first_line) {
  auto field = [](const design::Field& f) { return f.integer ? "I10," : "F10.0,"; };
  std::string t = "(";
  if (first_line)
    for (const design::Field& f : design::kCellFields) t += field(f);
  t += std::to_string(kGroupsPerLine) + "(";
  for (const design::Field& f : design::kLayerFields) t += field(f);
  t.back() = ')';
  return t + ")";
}

const layout::Layout& record_layout() {
  static const layout::Layout L{layout_text(true)};
  return L;
}
// A continuation line: the layout starts again at its layer group.
const layout::Layout& continuation_layout() {
  static const layout::Layout L{layout_text(false)};
  return L;
}
// The layer count alone, needed to know how many layer groups and lines the
// record has before they are read.
const design::Field& count_field() { return design::kCellFields[design::kLayerCountField]; }
const layout::Layout& layer_count_layout() {
  static const layout::Layout L{"(" + std::to_string(count_field().column - 1) + "X,I10)"};
  return L;
}

void push_cell_fields(std::vector<layout::Target>& t, std::vector<std::string>& names,
                      design::Record& r) {
  for (const design::Field& f : design::kCellFields) {
    if (f.cell_int != nullptr)
      t.emplace_back(r.*f.cell_int);
    else
      t.emplace_back(r.*f.cell_real);
    names.emplace_back(f.name);
  }
}

void push_group(std::vector<layout::Target>& t, std::vector<std::string>& names, design::Layer& g,
                int k) {
  for (const design::Field& f : design::kLayerFields) {
    if (f.layer_int != nullptr)
      t.emplace_back(g.*f.layer_int);
    else
      t.emplace_back(g.*f.layer_real);
    names.push_back("layer " + std::to_string(k) + " " + f.name);
  }
}

// Reads one record from `in`. The layer groups are read only when the layer
// count is 1 to 20; otherwise the record's continuation lines are left for
// the caller to pass over (r.lines_total - r.lines_read of them).
void read_record(layout::LineSource& in, DesignRecord& r, std::string_view what) {
  r = DesignRecord{};
  const std::string first(in.next(what));
  r.first_line = in.line_number();
  r.lines_read = 1;
  const std::string& file = in.name();

  const std::array<layout::Target, 1> count{{r.layers}};
  const std::array<std::string, 1> count_name{{count_field().name}};
  layer_count_layout().read_line(first, count, file, r.first_line, what, count_name);
  r.count_known = true;
  // A count above 20 still says how many lines the record was meant to take.
  r.lines_total = r.layers > kGroupsPerLine ? 1 + (r.layers - 1) / kGroupsPerLine : 1;

  std::vector<layout::Target> t;
  std::vector<std::string> names;
  t.reserve(design::kCellFields.size() + design::kLayerFields.size() * kGroupsPerLine);
  push_cell_fields(t, names, r);
  const bool layers_ok = r.layers >= 1 && r.layers <= kMaxLayers;
  const int n = layers_ok ? r.layers : 0;
  for (int k = 1; k <= std::min(n, kGroupsPerLine); ++k) push_group(t, names, r.layer[k - 1], k);
  record_layout().read_line(first, t, file, r.first_line, what, names);
  const std::string cell = "cell " + std::to_string(r.cell_number);
  check_characters(first, r.first_line, file, r);
  check_length(first, r.first_line, 1, std::min(n, kGroupsPerLine), file, cell, r);

  // Layers 7 to 12 on the second line, 13 to 18 on the third, 19 and 20 on
  // the fourth.
  for (int k0 = kGroupsPerLine + 1; k0 <= n; k0 += kGroupsPerLine) {
    const std::string_view line = in.next(what);
    ++r.lines_read;
    t.clear();
    names.clear();
    for (int k = k0; k <= std::min(n, k0 + kGroupsPerLine - 1); ++k)
      push_group(t, names, r.layer[k - 1], k);
    continuation_layout().read_line(line, t, file, in.line_number(), what, names);
    check_characters(line, in.line_number(), file, r);
    check_length(line, in.line_number(), k0, std::min(n, k0 + kGroupsPerLine - 1), file, cell, r);
  }
}

// A problem of a record's values, where the record stands in the file:
// "FILE:LINE: cell N, layer 3 conductivity (columns 201-210): expected ...".
std::string located(const std::string& file, const DesignRecord& r, const design::Problem& p) {
  const int line = r.first_line + (p.layer > 0 ? (p.layer - 1) / kGroupsPerLine : 0);
  std::string m = file + ":" + std::to_string(line) + ": cell " + std::to_string(r.cell_number) +
                  ", " + design::label(p);
  if (p.field != nullptr) {
    const design::Place at = design::place_of(*p.field, p.layer);
    m += " (columns " + std::to_string(at.first) + "-" + std::to_string(at.last) + ")";
  }
  return m + ": " + p.message;
}

// A record of the run that does not pass the checks it passed before the
// run: the soil and design file was changed while the run was under way.
[[noreturn]] void changed_since_checked(const std::string& problem) {
  throw InputError(problem +
                   "; the record passed the check before the run, so the soil and design file "
                   "was changed during the run: the run stops before this cell's lines are "
                   "written");
}

void append_console_line(std::string& out, const std::string& line) {
  out += line;
  if (line.empty() || line.back() != '\n') out += '\n';
}

}  // namespace

DesignRecordRead read_design_record(layout::LineSource& design) {
  DesignRecordRead out;
  DesignRecord r;
  try {
    read_record(design, r, "record");
  } catch (const InputError& e) {
    out.problems.emplace_back(e.what());
    return out;
  }
  out.record = r;
  out.first_line = r.first_line;
  out.problems = r.text_problems;
  if (out.problems.empty())
    for (const design::Problem& p : design::check_record(r))
      if (p.severity == design::Severity::error)
        out.problems.push_back(located(design.name(), r, p));
  return out;
}

void read_cell_record(SimulationState& s, layout::LineSource& design) {
  SiteDesign& site = s.site;
  Layers& L = s.layers;

  // 1. Values fixed for every cell.
  site.precip_data_units = 2;
  site.temp_data_units = 2;
  site.solar_data_units = 2;
  site.evap_data_units = 2;
  site.design_data_units = 2;
  site.cn_option = 1;
  site.moisture_option = 0;
  site.layer_count = 0;
  site.initial_snow = 0.0f;
  site.cell_area = 6.25f;
  site.runoff_area_fraction = 100.0f;
  for (int j = 1; j <= kMaxLayers; ++j) L.recirc_target_layer[j] = 0;

  // 2. The record with its continuation lines, checked again as it is read:
  // the file may have been edited since the check before the run (a run
  // takes hours), and a record that does not pass must not reach the model,
  // in whatever thread or process reads it.
  DesignRecord r;
  const std::string what = "cell " + std::to_string(s.calendar.cell_ordinal);
  try {
    read_record(design, r, what);
  } catch (const InputError& e) {
    changed_since_checked(e.what());
  }
  if (!r.text_problems.empty()) changed_since_checked(r.text_problems.front());
  for (const design::Problem& p : design::check_record(r))
    if (p.severity == design::Severity::error) changed_since_checked(located(design.name(), r, p));

  design::store(r, s);

  // 3. The record is used even when its number is not the running count.
  if (s.calendar.cell_ordinal != site.cell_number)
    append_console_line(
        *s.notes.console,
        layout::free_format("Le nombre consecutif des mailles   ne est pas consistent  ",
                            {s.calendar.cell_ordinal, site.cell_number}));

  // 4. cm to inches, km/h to mph.
  if (site.evap_data_units != 1) {
    site.evap_zone_depth = site.evap_zone_depth / 2.54f;
    site.wind_speed = site.wind_speed / 1.609f;
  }

  // 5. Daily relative humidity from the four quarterly values.
  const std::array<float, 4> humidity{r.humidity_1, r.humidity_2, r.humidity_3, r.humidity_4};
  for (int d = 1; d <= 366; ++d) {
    const int q = d <= 91 ? 0 : d <= 182 ? 1 : d <= 274 ? 2 : 3;
    site.daily_humidity[d] = humidity[q];
  }

  // 6. The layers taken.
  for (int j = 1; j <= r.layers; ++j) {
    site.layer_count = site.layer_count + 1;
    L.initial_water[j] = 0.0f;
    L.texture_number[j] = 0;
  }
}

void finish_cell_record(SimulationState& s, const ClimateData& c) {
  // 8. Frozen-soil history: no frost, the last 30 days at 33 F, and the
  // thaw counter at 0 (a cell never inherits the counter of the cell before).
  s.surface.soil_frozen = 0;
  s.surface.thaw_counter = 0;
  s.surface.temp_mean_30 = 33.0f;
  s.surface.temp_sum_30 = 990.0f;
  s.surface.temp_last_30.fill(33.0f);

  // 9. Thaw constants from the mean winter radiation R (langleys/day) of the
  // month around the winter solstice of the cell's hemisphere (latitude 0
  // counts as north); R is the same for every cell and was computed when the
  // solar file was loaded.
  const float R = s.site.latitude >= 0.0f ? c.winter_radiation_north : c.winter_radiation_south;
  const float days = 35.4f - 0.154f * R;
  int needed = static_cast<int>(days);
  if (needed <= 0) needed = 1;
  s.site.thaw_days_needed = needed;
  s.site.thaw_counter_limit = (needed + 2) / 3;

  // 10. The solar file rewound and its header read again: its unit code and
  // station latitude come back from the file.
  s.climate_pos.solar_line = 1;
  static const layout::Layout header{"(I2/I2/A40/12F6.2)"};
  layout::LineCursor cur(c.solar);
  cur.seek(s.climate_pos.solar_line);
  const std::array<layout::Target, 4> t{{s.climate_headers.solar_source_code,
                                         s.site.solar_data_units, s.climate_headers.solar_title,
                                         s.climate_headers.station_latitude}};
  header.read(cur, t, "header");
  s.climate_pos.solar_line = cur.line_number() + 1;
}

namespace {

// The output files whose lines begin with the cell number, in columns too
// narrow for some numbers: a wider number prints as asterisks.
struct NumberColumns {
  const char* files;        // "the annual totals file"
  int width;                // columns of the cell number
  int low, high;            // the numbers they hold
  const char* coordinates;  // the columns of x and y on its lines
  int first_line = 0, first_record = 0, first_number = 0, count = 0;
  void note(int number, int record, int line) {
    if (number >= low && number <= high) return;
    if (count++ == 0) {
      first_number = number;
      first_record = record;
      first_line = line;
    }
  }
  std::string warning(const std::string& file) const {
    char range[64];
    std::snprintf(range, sizeof range, "%d to %d", low, high);
    return file + ":" + std::to_string(first_line) + ": cell " + std::to_string(first_number) +
           " (record " + std::to_string(first_record) + ")" +
           (count > 1 ? " and " + std::to_string(count - 1) + " more records have cell numbers"
                      : " has a cell number") +
           " that " + files + " cannot print: its " + std::to_string(width) + " columns hold " +
           range + ", and a wider number prints as " +
           std::string(static_cast<std::size_t>(width), '*') +
           "; the lines come in the order of the records, and columns " + coordinates +
           " carry each cell's x and y coordinates, by which the maps (--maps) place it too";
  }
};

DesignFileCheck check_records(const std::string& path, int cell_count, bool annual_numbers,
                              bool series_numbers, const NumberRanges* chosen) {
  DesignFileCheck result;
  if (cell_count <= 0) return result;
  const std::unique_ptr<layout::LineSource> file = open_design_records(path, chosen);
  layout::LineSource& in = *file;
  std::vector<std::string> bad;
  int bad_records = 0, unlisted = 0;
  auto note = [&](std::string m) {
    if (bad.size() < kMaxListedProblems)
      bad.push_back(std::move(m));
    else
      ++unlisted;
  };
  auto warn = [&](std::string m) {
    ++result.warning_count;
    if (result.warnings.size() < kMaxListedProblems) result.warnings.push_back(std::move(m));
  };
  // Cell numbers met so far, to tell whether a number repeats.
  std::vector<int> numbers;
  NumberColumns annual{"the annual totals file", 5, -9999, 99999, "6-29"};
  NumberColumns series{"the grid series files", 6, -99999, 999999, "7-28"};
  DesignRecord r;
  for (int cell = 1; cell <= cell_count; ++cell) {
    if (in.at_end()) {
      note(in.name() + ": the file ends at line " + std::to_string(in.line_number()) + " after " +
           std::to_string(cell - 1) + " records; the run asks for " + std::to_string(cell_count) +
           " cells");
      break;
    }
    const std::string what = "cell " + std::to_string(cell);
    auto pass_over_rest = [&] {
      while (r.lines_read < r.lines_total && !in.at_end()) {
        in.next(what);
        ++r.lines_read;
      }
    };
    try {
      read_record(in, r, what);
    } catch (const InputError& e) {
      ++bad_records;
      note(e.what());
      if (!r.count_known) {
        note(in.name() + ": the records after line " + std::to_string(in.line_number()) +
             " cannot be located (unreadable layer count)");
        break;
      }
      pass_over_rest();
      continue;
    }
    numbers.push_back(r.cell_number);
    if (annual_numbers) annual.note(r.cell_number, cell, r.first_line);
    if (series_numbers) series.note(r.cell_number, cell, r.first_line);
    if (!r.text_problems.empty()) {
      // The values of a record cut short or shifted by a tab mean nothing.
      ++bad_records;
      for (std::string& m : r.text_problems) note(std::move(m));
      pass_over_rest();
      continue;
    }
    bool record_bad = false;
    for (const design::Problem& p : design::check_record(r)) {
      if (p.severity == design::Severity::warning) {
        warn(located(in.name(), r, p));
        continue;
      }
      record_bad = true;
      note(located(in.name(), r, p));
    }
    if (record_bad) {
      ++bad_records;
      pass_over_rest();
    }
  }
  std::sort(numbers.begin(), numbers.end());
  result.numbers_repeat = std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end();
  for (const NumberColumns* c : {&annual, &series})
    if (c->count > 0) warn(c->warning(in.name()));
  if (bad.empty()) return result;
  std::string msg = "soil and design file " + path + ":";
  if (bad_records > 0)
    msg.insert(msg.size() - 1, ": " + std::to_string(bad_records) +
                                   (bad_records == 1 ? " bad record" : " bad records"));
  for (const std::string& m : bad) msg += "\n  " + m;
  if (unlisted > 0) msg += "\n  (" + std::to_string(unlisted) + " more problems not listed)";
  throw InputError(msg);
}

}  // namespace

DesignFileCheck check_design_file(const std::string& path, int cell_count,
                                  const NumberRanges* chosen) {
  return check_records(path, cell_count, true, true, chosen);
}

DesignFileCheck check_design_file(const std::string& path, const RunParameters& p,
                                  const NumberRanges* chosen) {
  // The annual totals file's lines of the years and of the averages begin
  // with the number; the grid series files are written by a metric run
  // with the daily switch on.
  const bool annual = p.annual_output_switch == 1 || p.summary_output_switch == 1;
  const bool series = p.output_units != 1 && p.daily_output_switch == 1;
  return check_records(path, p.cell_count, annual, series, chosen);
}

}  // namespace lysim
