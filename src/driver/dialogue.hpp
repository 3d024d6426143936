#pragma once
// The console dialogue of a run: the file lists, the continue/stop question
// and the cell count.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "state/run_parameters.hpp"

namespace lysim {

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
