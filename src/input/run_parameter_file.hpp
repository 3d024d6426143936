#pragma once
// The run parameters and the console dialogue.
#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/run_parameters.hpp"

namespace lysim {

// Reads OUTPARAM.DAT in `dir`, writing the console lines that go with it to
// `console`. Bad values throw InputError before any output file is created.
RunParameters read_run_parameters(const std::string& dir, std::ostream& console);

// The output switches of OUTPARAM.DAT (lines 24 to 27) other than 0 and 1,
// each with what the run makes of it: the daily and summary switches write
// only at 1; the monthly and annual switches write at any value but 0 when
// the summary switch is 1, else only at 1.
std::vector<std::string> switch_warnings(const RunParameters& p);

// Answers given on the command line instead of at the console. A given
// answer is not read; it is echoed as a line after its question, so that a
// log of the run reads like a console session.
struct DialogueAnswers {
  std::optional<int> go;     // the continue (1) / stop (2) question
  std::optional<int> cells;  // the number of cells
};

// A console answer as the dialogue reads it: the first item of the line (up to
// a blank or a comma; the rest is ignored) as a whole number, with a sign or
// not. Returns the problem ("expected an integer, found 'x'", a number too
// large for an integer) or "" with the number in `value`.
std::string console_answer_problem(std::string_view line, int& value);

// The file lists, the continue/stop question and the cell count. Returns
// false when the user answers 2 (orderly stop). A non-integer answer throws
// InputError.
bool console_dialogue(RunParameters& p, std::istream& in, std::ostream& console,
                      const DialogueAnswers& answers = {});

}  // namespace lysim
