/*
 * Runs parameters, file opening, dialogue and grid in that order, so the files are already open
 * when the user is asked; InputError becomes status 1, while other exceptions pass to the caller.
 */
#include "driver/program.hpp"

#include <istream>
#include <ostream>

#include "driver/run_files.hpp"
#include "driver/run_grid.hpp"
#include "state/errors.hpp"

namespace lysim {

int run_program(const std::string& dir, std::istream& in, std::ostream& out, std::ostream& err) {
  try {
    RunParameters p = read_run_parameters(dir, out);
    auto files = open_run_files(p, dir);
    if (!console_dialogue(p, in, out)) return 0;
    run_grid(p, *files, out);
    return 0;
  } catch (const InputError& e) {
    // Pushes out pending console text before the error message is written.
    out.flush();
    err << "lysim: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace lysim
