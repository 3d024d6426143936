// The command line: the working folder, the answers to the two console
// questions, the number of threads and the progress line.
#include "cli/cli.hpp"

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>
#include <thread>

#include "cli/program.hpp"
#include "driver/run_parameters.hpp"
#include "maps/maps.hpp"
#include "state/errors.hpp"

#ifndef LYSIM_VERSION
#define LYSIM_VERSION "unknown"
#endif

namespace lysim {
namespace {

// "all", or a cell count as the console takes it (a count of 0 or less runs
// no cell); empty when it is one of them.
std::string cells_problem(const std::string& text) {
  if (text == "all") return {};
  int n = 0;
  const std::string problem = console_answer_problem(text, n);
  if (problem.empty()) return {};
  return problem + " (or 'all')";
}

int default_threads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

}  // namespace

int lysim_main(int argc, const char* const* argv, std::istream& in, std::ostream& out,
               std::ostream& err, bool err_is_terminal, const GridRun& grid_run) {
  CLI::App app{
      "lysim: daily soil-water balance of every cell of a grid.\n"
      "Runs in DIR, which holds OUTPARAM.DAT and the files it names. Without --yes and\n"
      "--cells it asks its two questions on the console (standard input).",
      "lysim"};
  app.footer(
      "Exit status: 0 done (or stopped by answer 2), 1 bad input or a file that cannot be\n"
      "read or written, 2 bad command line, 130 or 143 stopped by SIGINT (Ctrl-C) or SIGTERM\n"
      "(the cells complete are in the files: --resume goes on from there).\n"
      "\n"
      "Example: run every cell of the design file in runs/seattle with 2 threads,\n"
      "keeping the console lines in a log:\n"
      "  lysim --yes --cells all --threads 2 runs/seattle > seattle.log");
  app.set_version_flag("--version", std::string("lysim ") + LYSIM_VERSION);

  ProgramOptions o;
  std::string cells;
  bool yes = false, quiet = false;
  o.threads = default_threads();
  app.add_option("DIR", o.dir, "Working folder (default: the current folder)");
  app.add_option("--cells", cells,
                 "Answer to \"Tapper le nombre de mailles\": N cells, or all records of the "
                 "design file")
      ->type_name("N|all")
      ->check(CLI::Validator([](std::string& t) { return cells_problem(t); }, "", "cell count"));
  app.add_flag("--yes", yes, "Answer 1 (continue) to \"TAPPER 1 POUR CONTINUER - 2 POUR ARRETER\"");
  app.add_option("--threads", o.threads,
                 "Cells simulated at once, 1 to 4096 (default: all cores, here " +
                     std::to_string(o.threads) + ")")
      ->type_name("N")
      ->check(CLI::Range(1, 4096).description(""));
  app.add_flag("--quiet", quiet, "No progress line");
  app.add_flag("--resume", o.resume,
               "Go on with the run stopped in DIR (by Ctrl-C, a signal, a failure) from its "
               "first cell not complete; refused when an input or option changed");
  std::string report = "all";
  app.add_option("--report", report,
                 "Cells that write the detailed report: all (default), none (the file is left "
                 "empty), or cell numbers and ranges such as 1,17,200-210 (places in the run, "
                 "from 1). The grid series and annual totals files always hold every cell")
      ->type_name("all|none|CELLS")
      ->check(CLI::Validator(
          [](std::string& t) {
            try {
              ReportSelection::parse(t);
              return std::string();
            } catch (const std::invalid_argument& e) {
              return std::string(e.what());
            }
          },
          "", "report selection"));
  bool no_space_check = false;
  app.add_flag("--no-space-check", no_space_check,
               "Run even when the estimated size of the output files exceeds the free space");
  double journal_seconds = o.journal_interval.count();
  // Not shown: the longest time between two updates of the journal (tests
  // use 0, an update after every cell).
  app.add_option("--journal-interval", journal_seconds)->check(CLI::NonNegativeNumber)->group("");
  auto* maps = app.add_option("--maps", o.maps_dir,
                              "Also write maps of the run into DIR (default: maps/ in the working "
                              "folder): a CF NetCDF file, GeoTIFFs of the multi-year means and a "
                              "PNG page of mean annual recharge. Write --maps=DIR, or put --maps "
                              "after the working folder")
                   ->expected(0, 1)
                   ->type_name("[DIR]");
  app.add_option("--crs", o.crs,
                 "Coordinate system of the cells' coordinates for the maps, e.g. EPSG:32610 "
                 "(projected, in metres); without it the maps carry none")
      ->type_name("CRS")
      ->needs(maps)
      ->check(CLI::Validator(
          [](std::string& t) {
            try {
              return maps::crs_problem(t);
            } catch (const InputError&) {
              // The map writers cannot be loaded: not a fault of the command
              // line; the run stops on it (status 1) before its first cell.
              return std::string();
            }
          },
          "", "CRS"));
  app.add_option("--maps-max-cells", o.maps_max_cells,
                 "Largest lattice of the maps, in 250 m places (default " +
                     std::to_string(maps::kDefaultMaxMapPlaces) +
                     "): cells far apart make a lattice that takes memory and time "
                     "whatever the number of cells")
      ->type_name("N")
      ->needs(maps)
      ->check(CLI::PositiveNumber);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e, out, err), kExitDone;  // --help, --version
    err << "lysim: " << e.what() << "\nRun 'lysim --help' for the options.\n";
    return kExitBadCommand;
  }

  if (yes) o.answers.go = 1;
  if (cells == "all")
    o.all_cells = true;
  else if (!cells.empty())
    console_answer_problem(cells, o.answers.cells.emplace());
  o.journal_interval = std::chrono::duration<double>(journal_seconds);
  o.maps = maps->count() > 0;
  o.report = ReportSelection::parse(report);
  o.space_check = !no_space_check;
  o.progress = err_is_terminal && !quiet;
  o.summary = true;
  o.grid_run = grid_run;
  return run_program(o, in, out, err);
}

}  // namespace lysim
