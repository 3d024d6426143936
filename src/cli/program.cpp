#include "cli/program.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "cli/progress.hpp"
#include "input/design_checks.hpp"
#include "input/input.hpp"
#include "run/run_files.hpp"
#include "run/run_grid.hpp"
#include "state/errors.hpp"

namespace lysim {
namespace {

constexpr const char* kConsoleFailed = "standard output: writing the console lines failed";

// What the checks of the inputs before the run found that does not stop it.
struct InputChecks {
  std::vector<std::string> warnings;  // listed before the run
  int warning_count = 0;
  bool numbers_repeat = false;  // a cell number is used by more than one record
};

// The checks of the climate files and the design records the run uses. The
// problems of every file are listed at once in one InputError.
InputChecks check_inputs(const RunParameters& p, RunFiles& files) {
  InputChecks c;
  if (p.cell_count <= 0) return c;  // no cell: nothing is read
  std::string errors;
  auto collect = [&](auto&& check) {
    try {
      check();
    } catch (const InputError& e) {
      errors += errors.empty() ? "" : "\n";
      errors += e.what();
    }
  };
  auto warn = [&](std::vector<std::string> w, int count) {
    c.warnings.insert(c.warnings.end(), std::make_move_iterator(w.begin()),
                      std::make_move_iterator(w.end()));
    c.warning_count += count;
  };
  collect([&] {
    auto w = check_climate(files.climate, p.year_count);
    const int n = static_cast<int>(w.size());
    warn(std::move(w), n);
  });
  collect([&] {
    DesignFileCheck d = check_design_file(files.design_path, p.cell_count);
    c.numbers_repeat = d.numbers_repeat;
    warn(std::move(d.warnings), d.warning_count);
  });
  if (!errors.empty()) throw InputError(errors);
  if (p.series_year < 1 || p.series_year > p.year_count)
    warn({"OUTPARAM.DAT:22: the year of the grid series files, " + std::to_string(p.series_year) +
          ", is not one of the " + std::to_string(p.year_count) +
          " simulated years: the twelve grid series files will hold only zeros"},
         1);
  return c;
}

}  // namespace

int run_program(const ProgramOptions& o, std::istream& in, std::ostream& out, std::ostream& err) {
  ProgressLine progress(err, o.progress);
  try {
    RunParameters p = read_run_parameters(o.dir, out);
    auto files = load_run_inputs(p, o.dir);
    DialogueAnswers answers = o.answers;
    if (o.all_cells) answers.cells = count_design_records(files->design_path);
    // The time spent waiting for the answers is no part of the run's time.
    const auto asked = std::chrono::steady_clock::now();
    const bool go = console_dialogue(p, in, out, answers);
    progress.exclude(std::chrono::steady_clock::now() - asked);
    if (!go) return 0;

    // Every input is checked before the first cell and before any output
    // file is touched, so that a long run never dies half way on its input
    // and a run that does not start leaves earlier results as they were.
    const InputChecks checks = check_inputs(p, *files);
    for (const std::string& w : checks.warnings) err << "lysim: warning: " << w << '\n';
    if (checks.warning_count > static_cast<int>(checks.warnings.size()))
      err << "lysim: (" << checks.warning_count - static_cast<int>(checks.warnings.size())
          << " more warnings not listed)\n";
    open_output_files(*files, p);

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
    if (o.progress) {
      ConsoleBelowProgress below(out, progress);
      std::ostream console(&below);
      run_grid(p, *files, console, run);
      console.flush();
    } else {
      run_grid(p, *files, out, run);
    }
    check_output_files(*files, p, true);
    progress.clear();
    out.flush();
    if (!out) throw InputError(kConsoleFailed);
    if (o.summary) {
      SummaryNotes notes;
      notes.warnings = checks.warning_count;
      notes.numbers_repeat = checks.numbers_repeat;
      err << summary_text(std::max(p.cell_count, 0), watch, progress.seconds(), notes);
    }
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
