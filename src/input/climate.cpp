// The three daily climate files: precipitation, mean air temperature and
// solar radiation. Each file is a four-line header followed by 37 lines per
// year; the files are read once per run and every cell reads its headers and
// year blocks from memory, with the warnings and errors that reading the files
// block by block would give.
#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "base/errors.hpp"
#include "base/message_number.hpp"
#include "input/climate.hpp"

namespace lysim {
namespace {

constexpr int kHeaderLines = 4;
constexpr int kBlockLines = 37;
constexpr int kFirstBlockLine = kHeaderLines + 1;
constexpr int kMaxWinterYears = 100;
constexpr std::size_t kMaxListedProblems = 100;
// The largest possible daily solar radiation, MJ/m2 (the top of the
// atmosphere gets at most about 45).
constexpr double kMaxDailyMegajoules = 50;

const layout::Layout& header_layout() {
  static const layout::Layout L{"(I2/I2/A40/12F6.2)"};
  return L;
}
// The columns of a year-block line: the year field, then ten day fields.
struct BlockFormat {
  int year_width, day_width, decimals;
  std::string layout_text() const {
    return "(I" + std::to_string(year_width) + ",10F" + std::to_string(day_width) + "." +
           std::to_string(decimals) + ")";
  }
  // Columns of day field k (0..9) of a line.
  int first_column(int k) const { return year_width + k * day_width + 1; }
};
constexpr BlockFormat kPrecipFormat{10, 5, 2};       // mm
constexpr BlockFormat kTemperatureFormat{5, 6, 1};   // degrees C
constexpr BlockFormat kSolarMetricFormat{5, 7, 1};   // MJ/m2
constexpr BlockFormat kSolarLangleyFormat{5, 6, 1};  // langleys (unit code 1)

const BlockFormat& solar_format(int unit_code) {
  return unit_code == 1 ? kSolarLangleyFormat : kSolarMetricFormat;
}

const layout::Layout& precip_layout() {
  static const layout::Layout L{kPrecipFormat.layout_text()};
  return L;
}
const layout::Layout& temperature_layout() {
  static const layout::Layout L{kTemperatureFormat.layout_text()};
  return L;
}
// Solar radiation: langleys in six-column fields (unit code 1), MJ/m2 in
// seven-column fields (any other code).
const layout::Layout& solar_layout(int unit_code) {
  static const layout::Layout langleys{kSolarLangleyFormat.layout_text()};
  static const layout::Layout metric{kSolarMetricFormat.layout_text()};
  return unit_code == 1 ? langleys : metric;
}

int block_of_line(int line) { return (line - kFirstBlockLine) / kBlockLines + 1; }

std::string block_name(int first_line) {
  const int first_block_line = kFirstBlockLine + (block_of_line(first_line) - 1) * kBlockLines;
  if (first_line >= kFirstBlockLine && first_line == first_block_line)
    return "year block " + std::to_string(block_of_line(first_line));
  return "year block at line " + std::to_string(first_line);
}

// Line `n` of a file read with a block layout: the year field and `values`
// day fields (the fields after them are not read).
void read_block_line(const layout::TextFile& f, int n, const layout::Layout& L, int values,
                     ClimateLine& out) {
  out = ClimateLine{};
  auto& d = out.day;
  const std::array<layout::Target, 11> t{
      {out.year, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9]}};
  const std::string what = block_name(n - (n - kFirstBlockLine) % kBlockLines);
  const auto targets = std::span(t.data(), static_cast<std::size_t>(values + 1));
  try {
    L.read_line(f.line(n), targets, f.name(), n, what);
  } catch (const InputError&) {
    // Read again with the fields named, for the message: the year, then the
    // days of the line.
    std::array<std::string, 11> names;
    names[0] = "year";
    const int first_day = 10 * ((n - kFirstBlockLine) % kBlockLines) + 1;
    for (int k = 1; k <= 10; ++k) names[k] = "day " + std::to_string(first_day + k - 1);
    L.read_line(f.line(n), targets, f.name(), n, what, names);
    throw;
  }
}

// Day fields read from line n (1..37) of a block: all ten, except in the
// temperature and solar files, whose line 37 is read for days 361 to 366.
int day_fields(int n, bool full_last_line) {
  return (n == kBlockLines && !full_last_line) ? 6 : 10;
}

ClimateBlockLines parse_block_lines(const layout::TextFile& f, const layout::Layout& L,
                                    bool full_last_line, int unit_code) {
  ClimateBlockLines b;
  b.unit_code = unit_code;
  const int count = std::max(0, f.line_count() - kHeaderLines);
  b.lines.resize(static_cast<std::size_t>(count));
  // Every bad line is listed at once, before the first cell.
  std::vector<std::string> bad;
  int unlisted = 0;
  for (int i = 0; i < count; ++i) {
    const int line = kFirstBlockLine + i;
    try {
      read_block_line(f, line, L, day_fields(i % kBlockLines + 1, full_last_line), b.lines[i]);
    } catch (const InputError& e) {
      if (bad.size() < kMaxListedProblems)
        bad.emplace_back(e.what());
      else
        ++unlisted;
    }
  }
  if (bad.size() == 1) throw InputError(bad.front());
  if (!bad.empty()) {
    std::string m = f.name() + ": " + std::to_string(bad.size() + unlisted) + " bad lines:";
    for (const std::string& x : bad) m += "\n  " + x;
    if (unlisted > 0) m += "\n  (" + std::to_string(unlisted) + " more not listed)";
    throw InputError(m);
  }
  return b;
}

struct HeaderValues {
  int source_code = 0, unit_code = 0;
  std::string title;
  Table<float, 12> values;
};

// Reads the header at line `pos` (advanced past it): `value_count` of the
// twelve values of line 4 (the solar file gives only its station latitude).
HeaderValues read_header(const layout::TextFile& f, int& pos, int value_count) {
  HeaderValues h;
  layout::LineCursor c(f);
  c.seek(pos);
  auto& v = h.values;
  const std::array<layout::Target, 15> t{{h.source_code, h.unit_code, h.title, v[1], v[2], v[3],
                                          v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]}};
  header_layout().read(c, std::span(t.data(), static_cast<std::size_t>(3 + value_count)), "header");
  pos = c.line_number() + 1;
  return h;
}

// The block starting at `pos` must have its 37 lines in the file.
void require_block(const layout::TextFile& f, int pos) {
  const int last = pos + kBlockLines - 1;
  if (last <= f.line_count()) return;
  throw InputError(f.name() + ": " + block_name(pos) + " (lines " + std::to_string(pos) + "-" +
                   std::to_string(last) + ") is " +
                   (pos > f.line_count() ? "missing" : "cut short") + ": the file ends at line " +
                   std::to_string(f.line_count()));
}

// Line n (1..37) of the block that starts at `pos`: from the lines parsed at
// load time when the block lies where they were parsed with the same layout,
// otherwise read from the text.
const ClimateLine& block_line(const layout::TextFile& f, const ClimateBlockLines& parsed, int pos,
                              int n, const layout::Layout& L, int unit_code, bool full_last_line,
                              ClimateLine& scratch) {
  if (pos >= kFirstBlockLine && (pos - kFirstBlockLine) % kBlockLines == 0 &&
      unit_code == parsed.unit_code)
    return parsed.lines[static_cast<std::size_t>(pos - kFirstBlockLine + n - 1)];
  read_block_line(f, pos + n - 1, L, day_fields(n, full_last_line), scratch);
  return scratch;
}

// Mean daily radiation of the 31 days around the winter solstice over the
// year blocks of the solar file (at most 100), in langleys per day. A
// northern cell takes days 335 to 365 (December of a 365-day year), a southern
// cell days 152 to 182 (June 1 to July 1): the day fields of those places in
// every complete block, whatever its year (a block cut short by the end of
// the file ends the scan and is not counted). Values in MJ/m2 (any unit code
// but 1) are converted with 23.89.
float winter_radiation(const ClimateBlockLines& solar, int unit_code, bool north) {
  const int first_day = north ? 335 : 152;
  float sum = 0.0f;
  int years = 0;
  for (int block = 1; block <= kMaxWinterYears; ++block) {
    const auto start = static_cast<std::size_t>(block - 1) * kBlockLines;
    if (start + kBlockLines > solar.lines.size()) break;
    for (int i = first_day - 1; i < first_day + 30; ++i)
      sum += solar.lines[start + static_cast<std::size_t>(i / 10)]
                 .day[static_cast<std::size_t>(i % 10)];
    years = block;
  }
  float r = years > 1 ? sum / static_cast<float>(years) / 31.0f : sum / 31.0f;
  if (unit_code != 1) r = r * 23.89f;
  return r;
}

}  // namespace

ClimateData load_climate(const std::string& precip_path, const std::string& temperature_path,
                         const std::string& solar_path) {
  return load_climate(layout::TextFile::load(precip_path, "precipitation file"),
                      layout::TextFile::load(temperature_path, "temperature file"),
                      layout::TextFile::load(solar_path, "solar radiation file"));
}

ClimateData load_climate(layout::TextFile precip, layout::TextFile temperature,
                         layout::TextFile solar) {
  ClimateData c;
  c.precip = std::move(precip);
  c.temperature = std::move(temperature);
  c.solar = std::move(solar);

  // Lines ended by a carriage return alone read as one line: such a file is
  // refused before its header is read.
  std::string endings;
  for (const layout::TextFile* f : {&c.precip, &c.temperature, &c.solar})
    for (int n = 1; n <= f->line_count(); ++n) {
      const std::string m = layout::carriage_return_problem(f->line(n), f->name(), n);
      if (m.empty()) continue;
      endings += (endings.empty() ? "" : "\n") + m;
      break;
    }
  if (!endings.empty()) throw InputError(endings);

  // The problems of all three files are listed at once, one per line.
  std::string problems;
  auto collect = [&](auto&& step) {
    try {
      step();
    } catch (const InputError& e) {
      if (!problems.empty()) problems += '\n';
      problems += e.what();
    }
  };
  collect([&] {
    int pos = 1;
    read_header(c.precip, pos, 12);
  });
  collect([&] {
    int pos = 1;
    read_header(c.temperature, pos, 12);
  });
  bool solar_header_read = false;
  collect([&] {
    int pos = 1;
    c.solar_unit_code = read_header(c.solar, pos, 1).unit_code;
    solar_header_read = true;
  });

  // Precipitation and temperature are always read as metric; the solar file
  // with the layout of its own unit code (the one its header gives back to
  // every cell before the first year is read).
  collect([&] { c.precip_lines = parse_block_lines(c.precip, precip_layout(), true, 2); });
  collect([&] {
    c.temperature_lines = parse_block_lines(c.temperature, temperature_layout(), false, 2);
  });
  if (solar_header_read)
    collect([&] {
      c.solar_lines = parse_block_lines(c.solar, solar_layout(c.solar_unit_code), false,
                                        c.solar_unit_code == 1 ? 1 : 2);
    });
  if (!problems.empty()) throw InputError(problems);

  c.winter_radiation_north = winter_radiation(c.solar_lines, c.solar_unit_code, true);
  c.winter_radiation_south = winter_radiation(c.solar_lines, c.solar_unit_code, false);
  return c;
}

void change_climate(ClimateData& c, const WeatherChange& change) {
  bool identity = true;
  for (int m = 1; m <= 12; ++m)
    identity = identity && change.precipitation_factor[m] == 1.0f &&
               change.temperature_offset[m] == 0.0f && change.solar_factor[m] == 1.0f;
  if (identity) return;
  // Each day of the year of its line, with its month.
  auto each_day = [](ClimateBlockLines& b, auto&& f) {
    for (std::size_t i = 0; i < b.lines.size(); ++i) {
      ClimateLine& l = b.lines[i];
      const int before = 10 * static_cast<int>(i % kBlockLines);  // days before the line's first
      int leap = 0;
      const int days = LEAP(l.year, leap);
      for (int k = 0; k < 10 && before + k < days; ++k)
        f(l.day[static_cast<std::size_t>(k)], MONTH(before + k + 1, leap));
    }
  };
  each_day(c.precip_lines, [&](float& v, int m) { v = v * change.precipitation_factor[m]; });
  each_day(c.temperature_lines, [&](float& v, int m) {
    if (change.temperature_offset[m] != 0.0f) v = v + change.temperature_offset[m];
  });
  each_day(c.solar_lines, [&](float& v, int m) { v = v * change.solar_factor[m]; });
  c.winter_radiation_north = winter_radiation(c.solar_lines, c.solar_unit_code, true);
  c.winter_radiation_south = winter_radiation(c.solar_lines, c.solar_unit_code, false);
  c.change = change;
}

namespace {

// Problems of the climate files, listed before the run.
struct ClimateFindings {
  std::vector<std::string> errors, warnings;
  int unlisted_errors = 0;
  void error(std::string m) {
    if (errors.size() < kMaxListedProblems)
      errors.push_back(std::move(m));
    else
      ++unlisted_errors;
  }
};

// What one climate file holds and the values the model can take.
struct ClimateFileRule {
  const layout::TextFile& file;
  const ClimateBlockLines& parsed;
  const BlockFormat& format;
  const char* quantity;  // "precipitation"
  double low, high;      // possible daily values, in the file's unit
  const char* unit;      // "mm"
  bool full_last_line;   // line 37 of a block is read for ten days (else six)
};

std::string place(const layout::TextFile& f, int line) {
  return f.name() + ":" + std::to_string(line);
}

int first_line_of_block(int block) { return kFirstBlockLine + (block - 1) * kBlockLines; }

// The complete year blocks of a file (a block cut short at the end is not
// one).
int complete_blocks(const layout::TextFile& f) {
  return std::max(0, f.line_count() - kHeaderLines) / kBlockLines;
}

// Field k of a year-block line (k = -1: the year, 0..9: the days), as text.
std::string_view field_text(std::string_view line, const BlockFormat& f, int k) {
  const int first = k < 0 ? 1 : f.first_column(k);
  const int width = k < 0 ? f.year_width : f.day_width;
  if (static_cast<std::size_t>(first - 1) >= line.size()) return {};
  return line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(width));
}

// A blank between the characters of a number: the reading ignores it
// ("5 9.5" is 59.5), as the fixed columns allow, but in a climate file it
// nearly always means values written in the wrong columns.
bool split_by_blank(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const std::size_t last = field.find_last_not_of(' ');
  return field.substr(first, last - first).find(' ') != std::string_view::npos;
}

std::string trimmed(std::string_view t) {
  const std::size_t first = t.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(t.substr(first, t.find_last_not_of(' ') + 1 - first));
}

// The columns of every year-block line: nothing past the last day field
// (the columns are fixed, so text there means the line's values are
// shifted), and the numbers split by a blank (warnings, the first few
// listed).
void check_block_columns(const ClimateFileRule& r, ClimateFindings& out) {
  constexpr int kListedSplits = 10;
  const layout::TextFile& f = r.file;
  const std::size_t width = static_cast<std::size_t>(r.format.first_column(10) - 1);
  int splits = 0;
  for (int n = kFirstBlockLine; n <= f.line_count(); ++n) {
    const std::string_view text = f.line(n);
    const std::string block = block_name(n - (n - kFirstBlockLine) % kBlockLines);
    if (text.size() > width && text.find_first_not_of(' ', width) != std::string_view::npos) {
      const std::size_t from = text.find_first_not_of(' ', width);
      out.error(place(f, n) + ": " + block + ": columns " + std::to_string(from + 1) + "-" +
                std::to_string(text.size()) + " hold '" + trimmed(text.substr(from, 24)) +
                (text.size() - from > 24 ? "...'" : "'") + " after the last day field (columns " +
                std::to_string(r.format.first_column(9)) + "-" + std::to_string(width) +
                "): the layout " + r.format.layout_text() +
                " is fixed, so the values of this line are shifted (a value wider than its "
                "field?)");
    }
    const ClimateLine& values = r.parsed.lines[static_cast<std::size_t>(n - kFirstBlockLine)];
    const int read = day_fields((n - kFirstBlockLine) % kBlockLines + 1, r.full_last_line);
    for (int k = -1; k < read; ++k) {
      const std::string_view field = field_text(text, r.format, k);
      if (!split_by_blank(field) || ++splits > kListedSplits) continue;
      const int first = k < 0 ? 1 : r.format.first_column(k);
      const int day = 10 * ((n - kFirstBlockLine) % kBlockLines) + k + 1;
      const double v =
          k < 0 ? values.year : static_cast<double>(values.day[static_cast<std::size_t>(k)]);
      out.warnings.push_back(
          place(f, n) + ": " + block + ", " +
          (k < 0 ? std::string("year") : "day " + std::to_string(day)) + " (columns " +
          std::to_string(first) + "-" + std::to_string(first + static_cast<int>(field.size()) - 1) +
          "): '" + trimmed(field) + "' has a blank inside the number and is read as " +
          message_number(v) +
          " (blanks inside a field are ignored); are the values of this line in the wrong "
          "columns?");
    }
  }
  if (splits > kListedSplits)
    out.warnings.push_back(f.name() + ": " + std::to_string(splits - kListedSplits) +
                           " more numbers with a blank inside (not listed)");
}

bool blank(std::string_view field) {
  // Numbers stand right-justified in their fields: the last column decides
  // at once for nearly every field.
  if (!field.empty() && field.back() != ' ') return false;
  return field.find_first_not_of(' ') == std::string_view::npos;
}

// The checks of one file: tabs, the year of every line of a block, blocks
// following each other year by year, possible daily values, blank days the
// run uses.
void check_climate_file(const ClimateFileRule& r, ClimateFindings& out) {
  const layout::TextFile& f = r.file;
  for (int n = 1; n <= f.line_count(); ++n) {
    const std::size_t tab = f.line(n).find('\t');
    if (tab != std::string_view::npos)
      out.error(place(f, n) + ": a tab character in column " + std::to_string(tab + 1) +
                ": fixed-column files need blanks, not tabs");
  }

  const int blocks = complete_blocks(f);
  auto line_of = [&](int n) -> const ClimateLine& {
    return r.parsed.lines[static_cast<std::size_t>(n - kFirstBlockLine)];
  };

  // Every line of a block carries the block's year: a deleted, repeated or
  // shifted line moves every later day to another date.
  bool years_ok = true;
  for (int b = 1; b <= blocks && years_ok; ++b) {
    const int first = first_line_of_block(b);
    // The block's year is the one most of its lines carry (the first line's
    // on a tie), so that the line named is the odd one.
    int year = line_of(first).year, most = 0;
    bool one_year = true;  // the common case: nothing to vote on
    for (int n = first + 1; n < first + kBlockLines && one_year; ++n)
      one_year = line_of(n).year == year;
    for (int n = first; n < first + kBlockLines && !one_year; ++n) {
      int count = 0;
      for (int m = first; m < first + kBlockLines; ++m)
        count += line_of(m).year == line_of(n).year ? 1 : 0;
      if (count > most) {
        most = count;
        year = line_of(n).year;
      }
    }
    for (int n = first; n < first + kBlockLines; ++n) {
      if (line_of(n).year == year) continue;
      out.error(place(f, n) + ": year block " + std::to_string(b) + " (lines " +
                std::to_string(first) + "-" + std::to_string(first + kBlockLines - 1) +
                "): expected year " + std::to_string(year) +
                " (the year of the block's other lines), found " + std::to_string(line_of(n).year) +
                "; a line missing, repeated or out of place shifts every later day");
      years_ok = false;
      break;
    }
  }
  if (years_ok)
    for (int b = 2; b <= blocks; ++b) {
      const int year = line_of(first_line_of_block(b)).year;
      const int before = line_of(first_line_of_block(b - 1)).year;
      if (year == before + 1) continue;
      out.warnings.push_back(place(f, first_line_of_block(b)) + ": year block " +
                             std::to_string(b) + " is year " + std::to_string(year) +
                             " after year " + std::to_string(before) +
                             (year > before ? " (a gap)" : " (a step back)") +
                             "; the years are used in the order of the file");
    }

  // Daily values: the days of the block's year (366 in a leap year). The
  // fields of day 366 of a common year and of days 367 to 370 are not used.
  int blanks = 0;
  std::string first_blank;
  for (int b = 1; b <= blocks; ++b) {
    const int first = first_line_of_block(b);
    int leap = 0;
    const int days = LEAP(line_of(first + kBlockLines - 1).year, leap);
    // Line by line, ten days a line (the line's text and values taken once).
    for (int n = first, d0 = 0; d0 < days; ++n, d0 += 10) {
      const std::string_view text = f.line(n);
      const ClimateLine& values = line_of(n);
      for (int k = 0; k < 10 && d0 + k < days; ++k) {
        const int d = d0 + k + 1;
        const int col = r.format.first_column(k);
        auto cols = [&] {  // formatted only for a message
          return "columns " + std::to_string(col) + "-" +
                 std::to_string(col + r.format.day_width - 1);
        };
        const std::string_view field =
            static_cast<std::size_t>(col - 1) < text.size()
                ? text.substr(static_cast<std::size_t>(col - 1),
                              static_cast<std::size_t>(r.format.day_width))
                : std::string_view{};
        if (blank(field)) {
          if (blanks++ == 0)
            first_blank = "day " + std::to_string(d) + " of year block " + std::to_string(b) +
                          " (line " + std::to_string(n) + ", " + cols() + ")";
          continue;
        }
        const double v = static_cast<double>(values.day[static_cast<std::size_t>(k)]);
        if (v >= r.low && v <= r.high) continue;
        out.error(place(f, n) + ": year block " + std::to_string(b) + ", day " + std::to_string(d) +
                  " (" + cols() + "): expected a daily " + r.quantity + " of " +
                  message_number(r.low) + " to " + message_number(r.high) + " " + r.unit +
                  ", found " + message_number(v));
      }
    }
  }
  if (blanks > 0)
    out.warnings.push_back(f.name() + ": " + std::to_string(blanks) + " blank day field" +
                           (blanks == 1 ? "" : "s") + " of days the run uses, read as 0; the " +
                           "first is " + first_blank);
}

// A solar file whose header says langleys (unit code 1) but whose days all
// lie in the range of MJ/m2: a clear summer day brings 600 to 800 langleys
// (25 to 35 MJ/m2), so a year without a day above the largest possible
// MJ/m2 value is nearly certainly in MJ/m2, and read as langleys 23.89 times
// too small.
void check_langleys(const ClimateData& c, ClimateFindings& out) {
  const int blocks = complete_blocks(c.solar);
  if (blocks == 0) return;
  float largest = -1;
  int at = 0;
  for (int n = kFirstBlockLine; n < first_line_of_block(blocks + 1); ++n)
    for (float v : c.solar_lines.lines[static_cast<std::size_t>(n - kFirstBlockLine)].day)
      if (v > largest) {
        largest = v;
        at = n;
      }
  if (largest > kMaxDailyMegajoules) return;
  out.warnings.push_back(
      place(c.solar, 2) + ": the unit code is 1 (langleys), but no day of the file's " +
      std::to_string(blocks) + (blocks == 1 ? " year" : " years") + " is above " +
      message_number(kMaxDailyMegajoules) + " (the largest is " + message_number(largest) +
      ", line " + std::to_string(at) +
      "): the values look like MJ/m2 (a clear summer day brings 600 to 800 langleys, 25 to 35 "
      "MJ/m2), and read as langleys they are 23.89 times too small; for MJ/m2 give unit code 2 "
      "and write the days in 7-column fields (" +
      kSolarMetricFormat.layout_text() + ")");
}

// The first block the run uses in which two files give different years
// (the run warns about every such year on the console as it goes).
void check_years_match(const layout::TextFile& a, const ClimateBlockLines& al,
                       const layout::TextFile& b, const ClimateBlockLines& bl, const char* what,
                       int year_count, ClimateFindings& out) {
  const int blocks = std::min({complete_blocks(a), complete_blocks(b), year_count});
  for (int k = 1; k <= blocks; ++k) {
    const std::size_t last =
        static_cast<std::size_t>(first_line_of_block(k) + kBlockLines - 1 - kFirstBlockLine);
    const int ya = al.lines[last].year, yb = bl.lines[last].year;
    if (ya == yb) continue;
    out.warnings.push_back(place(b, first_line_of_block(k) + kBlockLines - 1) + ": year block " +
                           std::to_string(k) + " of the " + what + " file is year " +
                           std::to_string(yb) + ", the precipitation file's (" + a.name() +
                           ") is year " + std::to_string(ya) +
                           "; the run uses them together and warns every year they differ");
    return;
  }
}

}  // namespace

std::vector<std::string> check_climate(const ClimateData& c, int year_count) {
  ClimateFindings out;
  const bool langleys = c.solar_unit_code == 1;
  const std::array<ClimateFileRule, 3> files{{
      {c.precip, c.precip_lines, kPrecipFormat, "precipitation", 0, 2000, "mm", true},
      {c.temperature, c.temperature_lines, kTemperatureFormat, "mean air temperature", -90, 60,
       "degrees C", false},
      {c.solar, c.solar_lines, solar_format(c.solar_unit_code), "solar radiation", 0,
       langleys ? 1200.0 : kMaxDailyMegajoules, langleys ? "langleys (unit code 1)" : "MJ/m2",
       false},
  }};
  for (const ClimateFileRule& r : files) {
    check_climate_file(r, out);
    check_block_columns(r, out);
    const int blocks = complete_blocks(r.file);
    if (blocks < year_count) {
      std::string m = r.file.name() + ": holds " + std::to_string(blocks) + " year" +
                      (blocks == 1 ? "" : "s") + " (complete blocks of 37 lines), the run needs " +
                      std::to_string(year_count) + " (the number of years of OUTPARAM.DAT)";
      const int next = first_line_of_block(blocks + 1);
      if (r.file.line_count() >= next)
        m += "; year block " + std::to_string(blocks + 1) + " (lines " + std::to_string(next) +
             "-" + std::to_string(next + kBlockLines - 1) +
             ") is cut short: the file ends at line " + std::to_string(r.file.line_count());
      out.error(m);
    }
  }
  if (langleys) check_langleys(c, out);
  check_years_match(c.precip, c.precip_lines, c.temperature, c.temperature_lines, "temperature",
                    year_count, out);
  check_years_match(c.precip, c.precip_lines, c.solar, c.solar_lines, "solar radiation", year_count,
                    out);
  if (out.errors.empty()) return out.warnings;
  std::string m =
      "climate files: " +
      std::to_string(out.errors.size() + static_cast<std::size_t>(out.unlisted_errors)) +
      (out.errors.size() == 1 && out.unlisted_errors == 0 ? " problem:" : " problems:");
  for (const std::string& e : out.errors) m += "\n  " + e;
  if (out.unlisted_errors > 0)
    m += "\n  (" + std::to_string(out.unlisted_errors) + " more problems not listed)";
  throw InputError(m);
}

void rewind_climate(SimulationState& s) { s.climate_pos = ClimatePosition{}; }

void read_climate_headers(SimulationState& s, const ClimateData& c) {
  ClimateHeaders& h = s.climate_headers;

  HeaderValues p = read_header(c.precip, s.climate_pos.precip_line, 12);
  h.precip_source_code = p.source_code;
  h.precip_title = p.title;
  h.precip_normals = p.values;
  // Precipitation and temperature are always read as metric, whatever their
  // headers say.
  s.site.precip_data_units = 2;

  HeaderValues t = read_header(c.temperature, s.climate_pos.temperature_line, 12);
  h.temperature_source_code = t.source_code;
  h.temp_title = t.title;
  h.temperature_normals = t.values;
  s.site.temp_data_units = 2;

  HeaderValues r = read_header(c.solar, s.climate_pos.solar_line, 1);
  h.solar_source_code = r.source_code;
  s.site.solar_data_units = r.unit_code;
  h.solar_title = r.title;
  h.station_latitude = r.values[1];

  // The normals describe the climate whose days were changed: they change
  // with them, month by month.
  h.change = c.change ? &*c.change : nullptr;
  if (!h.change) return;
  for (int m = 1; m <= 12; ++m) {
    h.precip_normals[m] = h.precip_normals[m] * h.change->precipitation_factor[m];
    if (h.change->temperature_offset[m] != 0.0f)
      h.temperature_normals[m] = h.temperature_normals[m] + h.change->temperature_offset[m];
  }
}

void READCD(SimulationState& s, const ClimateData& c, int& climate_year, int& days_in_year,
            int& leap_flag) {
  ClimateYear& y = s.climate;
  ClimatePosition& pos = s.climate_pos;
  ClimateLine scratch;

  // 1. Precipitation: days 1 to 370; the year of line 37 is the block's year.
  require_block(c.precip, pos.precip_line);
  for (int n = 1; n <= kBlockLines; ++n) {
    const ClimateLine& l =
        block_line(c.precip, c.precip_lines, pos.precip_line, n, precip_layout(), 2, true, scratch);
    climate_year = l.year;
    for (int k = 1; k <= 10; ++k) y.daily_precipitation[10 * (n - 1) + k] = l.day[k - 1];
  }
  pos.precip_line += kBlockLines;

  // 2.
  days_in_year = LEAP(climate_year, leap_flag);

  // 3. Temperature and solar radiation, line by line: days 1 to 366.
  const int solar_units = s.site.solar_data_units;
  {
    // The file that runs out first, line by line, is the one reported.
    const int t_avail = c.temperature.line_count() - pos.temperature_line + 1;
    const int s_avail = c.solar.line_count() - pos.solar_line + 1;
    if (t_avail < kBlockLines || s_avail < kBlockLines) {
      if (t_avail <= s_avail)
        require_block(c.temperature, pos.temperature_line);
      else
        require_block(c.solar, pos.solar_line);
    }
  }
  int temperature_year = 0, solar_year = 0;
  for (int n = 1; n <= kBlockLines; ++n) {
    const int last_day = std::min(10 * n, 366);
    const ClimateLine& t = block_line(c.temperature, c.temperature_lines, pos.temperature_line, n,
                                      temperature_layout(), 2, false, scratch);
    temperature_year = t.year;
    for (int d = 10 * (n - 1) + 1; d <= last_day; ++d)
      y.daily_temperature[d] = t.day[d - 10 * (n - 1) - 1];
    const ClimateLine& r =
        block_line(c.solar, c.solar_lines, pos.solar_line, n, solar_layout(solar_units),
                   solar_units == 1 ? 1 : 2, false, scratch);
    solar_year = r.year;
    for (int d = 10 * (n - 1) + 1; d <= last_day; ++d)
      y.daily_solar_radiation[d] = r.day[d - 10 * (n - 1) - 1];
  }
  pos.temperature_line += kBlockLines;
  pos.solar_line += kBlockLines;

  // 4, 5. Year mismatches: a warning on the console, then in the report.
  static const layout::Layout temperature_warning{
      "(1X/' WARNING:  TEMPERATURE FOR YEAR',I5,' USED ','WITH PRECIPITATION FOR YEAR',I5/)"};
  static const layout::Layout solar_warning{
      "(1X/' WARNING:  SOLAR RADIATION FOR YEAR',I5,' USED ','WITH PRECIPITATION FOR "
      "YEAR',I5/)"};
  if (temperature_year != climate_year) {
    layout::write(*s.notes.console, temperature_warning, temperature_year, climate_year);
    layout::write(*s.notes.report, temperature_warning, temperature_year, climate_year);
  }
  if (solar_year != climate_year) {
    layout::write(*s.notes.console, solar_warning, solar_year, climate_year);
    layout::write(*s.notes.report, solar_warning, solar_year, climate_year);
  }

  // 6-8. Internal units: inches, degrees Fahrenheit, langleys.
  for (int d = 1; d <= 366; ++d) y.daily_precipitation[d] = y.daily_precipitation[d] / 25.4f;
  for (int d = 1; d <= 366; ++d) y.daily_temperature[d] = y.daily_temperature[d] * 1.8f + 32.0f;
  if (solar_units != 1)
    for (int d = 1; d <= 366; ++d) y.daily_solar_radiation[d] = y.daily_solar_radiation[d] * 23.89f;

  y.climate_year = climate_year;
  y.days_in_year = days_in_year;
  y.leap_flag = leap_flag;
}

int LEAP(int year, int& leap_flag) {
  // Every fourth year, without the century rule.
  if (year % 4 == 0) {
    leap_flag = 1;
    return 366;
  }
  leap_flag = 0;
  return 365;
}

int MONTH(int day, int leap_flag) {
  static constexpr int month_last_day[12] = {31,  59,  90,  120, 151, 181,
                                             212, 243, 273, 304, 334, 365};
  const int j = day > 59 ? day - leap_flag : day;
  for (int m = 1; m <= 12; ++m)
    if (month_last_day[m - 1] >= j) return m;
  return 1;
}

}  // namespace lysim
