#include "cli/program.hpp"

#include <algorithm>
#include <exception>
#include <istream>
#include <ostream>

#include "cli/progress.hpp"
#include "input/design_checks.hpp"
#include "input/input.hpp"
#include "run/run_files.hpp"
#include "run/run_grid.hpp"
#include "state/errors.hpp"

namespace lysim {
namespace {

constexpr const char* kConsoleFailed = "standard output: writing the console lines failed";

}  // namespace

int run_program(const ProgramOptions& o, std::istream& in, std::ostream& out, std::ostream& err) {
  ProgressLine progress(err, o.progress);
  try {
    RunParameters p = read_run_parameters(o.dir, out);
    auto files = open_run_files(p, o.dir);
    DialogueAnswers answers = o.answers;
    if (o.all_cells) answers.cells = count_design_records(files->design_path);
    if (!console_dialogue(p, in, out, answers)) return 0;

    // Every record and every layer's soil-water curve is checked before the
    // first cell, so that a long run never dies half way on its input.
    if (p.cell_count > 0) {
      check_design_file(files->design_path, p.cell_count);
      check_soil_curves(files->design_path, p.cell_count);
    }

    BalanceWatch watch;
    RunOptions run;
    run.threads = o.threads;
    run.watch = &watch;
    run.progress = [&](int done, int total) {
      // A full disk is reported at the cell it happens, not days later.
      check_output_streams(*files, p);
      if (!out) throw InputError(kConsoleFailed);
      progress.update(done, total);
    };
    const GridRun grid_run = o.grid_run ? o.grid_run : GridRun(run_grid);
    if (o.progress) {
      ConsoleBelowProgress below(out, progress);
      std::ostream console(&below);
      grid_run(p, *files, console, run);
      console.flush();
    } else {
      grid_run(p, *files, out, run);
    }
    check_output_files(*files, p, true);
    progress.clear();
    out.flush();
    if (!out) throw InputError(kConsoleFailed);
    if (o.summary) err << summary_text(std::max(p.cell_count, 0), watch, progress.seconds());
    return 0;
  } catch (const InputError& e) {
    progress.clear();
    out.flush();
    err << "lysim: " << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    // Not the input's fault (memory, threads): still an orderly end.
    progress.clear();
    out.flush();
    err << "lysim: the run stops: " << e.what() << '\n';
    return 1;
  }
}

int run_program(const std::string& dir, std::istream& in, std::ostream& out, std::ostream& err) {
  ProgramOptions o;
  o.dir = dir;
  return run_program(o, in, out, err);
}

}  // namespace lysim
