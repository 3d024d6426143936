// The console dialogue after the run parameters: the lists of input and
// output files, the continue/stop question and the number of cells.
#include <array>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "base/errors.hpp"
#include "driver/dialogue.hpp"
#include "layout/layout.hpp"
#include "state/simulation_state.hpp"

namespace lysim {
namespace {

// Prints the fixed French lines of the run's console session in order and takes two integers from
// it, the continue/stop choice and the number of cells. The choice comes first: an answer of 2
// ends the dialogue before a file list is printed or the cell count is asked. Each answer goes
// through one helper, which echoes a value given beforehand or else reads lines until one is not
// blank and has it parsed. A parse problem travels back as text and becomes an InputError that
// names the question.
void console_line(std::ostream& console, std::string_view text,
                  std::initializer_list<layout::Value> values = {}) {
  const std::string line = layout::free_format(text, values);
  console << line;
  // The emptiness test comes first because back() has no meaning on an empty string; text that
  // already ends in a newline does not get a second one.
  if (line.empty() || line.back() != '\n') console << '\n';
}

// A file name as the console shows it: its first 30 columns, the name
// padded with blanks to its declared 60 columns as it was read.
void file_line(std::ostream& console, const layout::Layout& L, const std::string& name) {
  std::string field = name;
  // Only pads: a name longer than 60 columns passes through uncut, and the layout's A30 limits
  // what is shown.
  if (field.size() < 60) field.resize(60, ' ');
  std::string out;
  layout::write(out, L, field);
  console << out;
}

void stars(std::ostream& console) {
  console_line(console, "******************************************************");
}

// One integer answer in free format: blank lines are passed over, the first
// item of the line is the answer and the rest of the line is ignored.
int read_answer(std::istream& in, const char* question) {
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    int value = 0;
    const std::string problem = console_answer_problem(line, value);
    if (!problem.empty())
      throw InputError(std::string("console answer to '") + question + "': " + problem);
    return value;
  }
  // Reached when the input ends before a line with content; a last line without a line ending is
  // still answered above.
  throw InputError(std::string("console answer to '") + question +
                   "': expected an integer, found the end of the input");
}

// The answer given beforehand, echoed as the line a user would have typed,
// or else the answer read from the console.
int answer(const std::optional<int>& given, std::istream& in, std::ostream& console,
           const char* question) {
  // A given answer leaves `in` untouched, so the next question reads the line this one would have
  // taken.
  if (!given) return read_answer(in, question);
  console << *given << '\n';
  return *given;
}

}  // namespace

// Cuts the first item out of the line, checks its characters, then builds the number by hand so
// that size can be judged without overflow. For " -12,5" the item is "-12" and the ",5" is
// ignored. `value` is written only on success.
std::string console_answer_problem(std::string_view line, int& value) {
  const auto begin = line.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return "expected an integer, found an empty answer";
  auto end = line.find_first_of(" \t\r,", begin);
  if (end == std::string_view::npos) end = line.size();
  const std::string_view item = line.substr(begin, end - begin);
  const std::size_t sign = (item[0] == '+' || item[0] == '-') ? 1 : 0;
  // A sign alone fails the size test, and "1.5" or "2x" fails on the first character that is not a
  // digit.
  const bool numeric =
      item.size() > sign && item.find_first_not_of("0123456789", sign) == std::string_view::npos;
  if (!numeric) return "expected an integer, found '" + std::string(item) + "'";
  long long v = 0;
  for (std::size_t i = sign; i < item.size(); ++i) {
    v = v * 10 + (item[i] - '0');
    // Stops before a long run of digits can overflow v. The limit is one above the largest int
    // because the smallest int has that size: with 32 bits, 2147483648 must survive here so that
    // "-2147483648" is accepted, while the same digits without a sign are refused below.
    if (v > 1LL + std::numeric_limits<int>::max()) break;
  }
  if (item[0] == '-') v = -v;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return "the number '" + std::string(item) + "' is too large for an integer (at most " +
           std::to_string(std::numeric_limits<int>::max()) + " in size)";
  value = static_cast<int>(v);
  return {};
}

bool console_dialogue(RunParameters& p, std::istream& in, std::ostream& console,
                      const DialogueAnswers& answers) {
  // 5.
  stars(console);
  stars(console);
  console << '\n';
  console_line(console, "              TAPPER 1 POUR CONTINUER - 2 POUR ARRETER");
  // The question has to be visible before the program waits for the answer.
  console.flush();

  // 6.
  if (answer(answers.go, in, console, "TAPPER 1 POUR CONTINUER - 2 POUR ARRETER") == 2)
    return false;

  // 7.
  static const layout::Layout precip{"('PRECIPITATIONS JOURNALIERES      =  ',A30)"};
  // These layouts are function statics, built the first time control gets here and reused by later
  // calls.
  static const layout::Layout temperature{"('TEMPERATURES JOURNALIERES        =  ',A30)"};
  static const layout::Layout solar{"('RADIATIONS SOLAIRES JOURNALIERES =  ',A30)"};
  static const layout::Layout design{"('SOIL DESIGN DATA                 =  ',A30)"};
  console << '\n';
  console_line(console, "              LES FICHIERS DE ENTREE");
  file_line(console, precip, p.precip_file_name);
  file_line(console, temperature, p.temperature_file_name);
  file_line(console, solar, p.solar_file_name);
  file_line(console, design, p.design_file_name);

  // 8.
  static const layout::Layout daily{"('DONNEES JOURNALIERES ***VIDE***  =  ',A30)"};
  static const layout::Layout annual{"('DONNEES ANNUELLES                =  ',A30)"};
  static const layout::Layout report{"('RAPPORT ORIGINAL DE KOVA         =  ',A30)"};
  console << '\n' << '\n';
  console_line(console, "               LES FICHIERS DE SORTIE");
  file_line(console, daily, p.daily_file_name);
  file_line(console, annual, p.annual_file_name);
  file_line(console, report, p.report_file_name);

  // 9.
  console << '\n' << '\n' << '\n';
  console_line(console, "    SORTIES BI-JOURNALIERES 183 DONNES + 12 MOIS, POUR ANNEE",
               {p.series_year});
  console << '\n';

  // 10. One line per grid series file, in component order.
  static const std::array<layout::Layout, kSeriesComponents> series{{
      layout::Layout{"('PRECIPITATIONS                        =  ',A30)"},
      layout::Layout{"('RUISSELLEMENT DE SURFACE              =  ',A30)"},
      layout::Layout{"('EVAPOTRANSPIRATION (ETT)              =  ',A30)"},
      layout::Layout{"('PREMIER DRAINAGE                      =  ',A30)"},
      layout::Layout{"('PREMIERE PERCOLATION                  =  ',A30)"},
      layout::Layout{"('DEUXIEME DRAINAGE                     =  ',A30)"},
      layout::Layout{"('DEUXIEME PERCOLATION                  =  ',A30)"},
      layout::Layout{"('TRISIEME DRAINAGE                     =  ',A30)"},
      layout::Layout{"('TROISIEME PERCOLATION                 =  ',A30)"},
      layout::Layout{"('SURFACE MOISTURE EVAPORATION (ESS)    =  ',A30)"},
      layout::Layout{"('PLANT TRANSPIRATION (EP)              =  ',A30)"},
      layout::Layout{"('SUB-SURFACE MOISTURE EVAPORATION (ES) =  ',A30)"},
  }};
  // Components count from 1, while the layouts and the file names are indexed from 0.
  for (int c = 1; c <= kSeriesComponents; ++c)
    file_line(console, series[c - 1], p.series_file_names[c - 1]);

  // 11.
  console << '\n' << '\n';
  stars(console);
  stars(console);
  console << '\n';
  console_line(console, "Tapper le nombre de mailles");
  console.flush();

  // 12.
  p.cell_count = answer(answers.cells, in, console, "Tapper le nombre de mailles");
  return true;
}

}  // namespace lysim
