// The run parameter file OUTPARAM.DAT (27 lines: 19 file names and eight
// options) with the console lines that echo the options.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

#include "base/errors.hpp"
#include "base/paths.hpp"
#include "input/run_parameter_file.hpp"
#include "layout/layout.hpp"
#include "state/simulation_state.hpp"

namespace lysim {
namespace {

// Reads the run parameter file strictly in the order of its lines: the file is loaded whole and
// its characters are checked, then a cursor hands line after line to the format that fits it,
// filling a RunParameters. The three year options are echoed to the console, and the two that have
// a range are echoed before they are checked, so that a refused value has been shown. A separate
// function takes the filled parameters and words a warning for each output switch that is neither
// 0 nor 1.
std::string trim_right(std::string s) {
  const auto end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

void console_line(std::ostream& console, std::string_view text,
                  std::initializer_list<layout::Value> values = {}) {
  const std::string line = layout::free_format(text, values);
  console << line;
  // The empty test comes first because back() on an empty string is undefined.
  if (line.empty() || line.back() != '\n') console << '\n';
}

// The message names columns 1-4, so this suits the four-column options only.
void require_range(int value, int low, int high, int line, const std::string& file,
                   const char* field) {
  if (value >= low && value <= high) return;
  throw InputError(file + ":" + std::to_string(line) + ": " + field + " (columns 1-4): expected " +
                   std::to_string(low) + " to " + std::to_string(high) + ", found " +
                   std::to_string(value));
}

// A tab in the columns a line is read from moves the text after it to other
// columns: file names lines 1-19 (60 columns), the options of lines 20-27.
// Lines ended by a carriage return alone read as one line: the file is
// refused at its first.
void check_characters(const layout::TextFile& file) {
  for (int n = 1; n <= file.line_count(); ++n) {
    const std::string cr = layout::carriage_return_problem(file.line(n), file.name(), n);
    if (!cr.empty()) throw InputError(cr);
  }
  std::string problems;
  // A shorter file is no error here; a line that is not there is met by the reading itself.
  for (int n = 1; n <= std::min(file.line_count(), 27); ++n) {
    const std::size_t width = n <= 19 ? 60 : n == 20 ? 2 : n <= 23 ? 4 : 1;
    const std::size_t tab = file.line(n).substr(0, width).find('\t');
    if (tab == std::string_view::npos) continue;
    // The problems of all lines are gathered, one a line, so that a single error tells them
    // together.
    problems += (problems.empty() ? "" : "\n") + file.name() + ":" + std::to_string(n) +
                ": a tab character in column " + std::to_string(tab + 1) +
                ": fixed-column files need blanks, not tabs";
  }
  if (!problems.empty()) throw InputError(problems);
}

}  // namespace

RunParameters read_run_parameters(const std::string& dir, std::ostream& console) {
  static const layout::Layout name_line{"(A60)"};
  static const layout::Layout units_line{"(I2)"};
  static const layout::Layout years_line{"(I4)"};
  static const layout::Layout switch_line{"(I1)"};

  const layout::TextFile file =
      layout::TextFile::load(join_path(dir, kRunParameterFile), "run parameter file");
  // Done before anything is read or echoed, so a file refused here leaves the console untouched.
  check_characters(file);
  layout::LineCursor in(file);
  RunParameters p;

  auto read_name = [&](std::string& name) {
    std::string field;
    const std::array<layout::Target, 1> t{{field}};
    name_line.read(in, t, "file name");
    // Only trailing blanks go: a name typed with blanks before it keeps them.
    name = trim_right(field);
  };
  auto read_int = [&](const layout::Layout& L, int& v, const char* field) {
    const std::array<layout::Target, 1> t{{v}};
    L.read(in, t, field);
  };

  // 1. Lines 1 to 21.
  read_name(p.precip_file_name);
  read_name(p.temperature_file_name);
  read_name(p.solar_file_name);
  read_name(p.design_file_name);
  read_name(p.daily_file_name);
  read_name(p.annual_file_name);
  read_name(p.report_file_name);
  for (std::string& n : p.series_file_names) read_name(n);
  read_int(units_line, p.output_units, "output units");
  read_int(years_line, p.year_count, "number of years");

  // 2.
  console << '\n';
  console_line(console, "NOMBRE DE ANNEES POUR LA COMPUTATION           ", {p.year_count});
  console << '\n';
  // The year tables of a cell hold 100 years.
  require_range(p.year_count, 1, kMaxYears, 21, file.name(), "number of years");

  // 3.
  read_int(years_line, p.series_year, "year of the grid series");
  console_line(console, "DONNEES JOUNALIERES SONT CALCULEES POUR L,AN   ", {p.series_year});
  console_line(console, "ATTENTION: cette annee doit avoir 365 jours");
  console << '\n';

  // 4. The first averaged year is shown as typed and kept minus 1.
  int first_average_year = 0;
  read_int(years_line, first_average_year, "first averaged year");
  console_line(console, "MOYENNES & ECARTYPES CALCULES A PARTIR DE AN   ", {first_average_year});
  console_line(console, "(si = 1 moyennes seront calculees pour tous les annees");
  console << '\n' << '\n';
  // The averages divide by the number of averaged years.
  require_range(first_average_year, 1, p.year_count, 23, file.name(), "first averaged year");
  // The range above uses the year count checked earlier, so at least one year is left to average:
  // of 20 years with 5 as the first averaged, 4 are skipped and 16 are averaged.
  p.average_skip_years = first_average_year - 1;
  // Any number the format reads is accepted for the four switches; switch_warnings() tells what
  // becomes of values other than 0 and 1.
  read_int(switch_line, p.daily_output_switch, "daily output switch");
  read_int(switch_line, p.monthly_output_switch, "monthly output switch");
  read_int(switch_line, p.annual_output_switch, "annual output switch");
  read_int(switch_line, p.summary_output_switch, "summary output switch");
  return p;
}

std::vector<std::string> switch_warnings(const RunParameters& p) {
  struct Switch {
    int line, value;
    const char* name;
    const char* writes;
    bool with_summary;  // taken as on by a summary switch of 1
  };
  const std::array<Switch, 4> switches{{
      {24, p.daily_output_switch, "daily", "the daily report lines and the grid series files",
       false},
      {25, p.monthly_output_switch, "monthly", "the monthly report sections", true},
      {26, p.annual_output_switch, "annual",
       "the annual report sections and the year lines of the annual totals file", true},
      {27, p.summary_output_switch, "summary",
       "the averages and peak values of the report and of the annual totals file", false},
  }};
  std::vector<std::string> w;
  for (const Switch& s : switches) {
    if (s.value == 0 || s.value == 1) continue;
    // A monthly switch of 2 is taken as 1 when the summary switch is 1, and as 0 when that is 0 or
    // 3. A daily switch of 2 is taken as 0 whatever the summary switch is.
    const bool on = s.with_summary && p.summary_output_switch == 1;
    std::string taken = on ? "1, because the summary switch (line 27) is 1" : "0";
    if (s.with_summary && !on) taken += ", because the summary switch (line 27) is not 1";
    w.push_back("OUTPARAM.DAT:" + std::to_string(s.line) + ": the " + s.name +
                " output switch is " + std::to_string(s.value) + ": 1 writes " + s.writes +
                ", 0 does not; " + std::to_string(s.value) + " is taken as " + taken);
  }
  return w;
}

}  // namespace lysim
