// The command line of lysim-ensemble, with CLI11 as lysim's own.
#include "ensemble/ensemble_cli.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/errors.hpp"
#include "base/exit_status.hpp"
#include "ensemble/ensemble.hpp"

#ifndef LYSIM_VERSION
// A build that defines LYSIM_VERSION keeps its own value. Without one, --version prints
// "lysim-ensemble unknown".
#define LYSIM_VERSION "unknown"
#endif

namespace lysim::ensemble {

// Binds every option to a field of one EnsembleRequest or to a local, so parsing fills them in
// place and they must outlive app.parse. What the parser cannot store directly (the cells of
// --report, the negative flags) is converted afterwards, and only then does run_ensemble start.
// Failures before that point give the status of a bad command line, an InputError from the run
// gives that of bad input, and other exceptions of the run pass to the caller.
int ensemble_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                  const MemberExecutor& executor, int processes) {
  CLI::App app{
      "lysim-ensemble: a parameter ensemble of a run. Every member is the run of RUN_DIR with\n"
      "its own values of the fields the parameters table varies (for every cell or for the\n"
      "cells of a land class of lysim-design), drawn by a Latin hypercube or a Morris design.\n"
      "Writes, per cell, the 5th, 50th and 95th percentile of the mean annual recharge and\n"
      "leakage and the probability of exceeding a limit; per member its region and zone means;\n"
      "for Morris the elementary effects. See docs/ensembles.md.",
      "lysim-ensemble"};
  app.footer(
      "The parameters table: a CSV file (or workbook) with the header\n"
      "field,class,kind,distribution,a,b (and c, the mode of a triangular distribution):\n"
      "  field         a field of the soil and design record as docs/files.md names it:\n"
      "                curve number, layer 2 conductivity, ...\n"
      "  class         empty (every cell), or a land class of lysim-design (DESIGN.DAT.classes)\n"
      "  kind          value (the member's number is the field's value) or multiplier (of the\n"
      "                value the record holds)\n"
      "  distribution  uniform (a to b), log-uniform (a to b), normal (mean a, sd b, truncated\n"
      "                at 3 sd) or triangular (a to b, mode c)\n"
      "Writes DIR/members.csv, DIR/ensemble.nc, DIR/recharge_percentiles.tif,\n"
      "DIR/leakage_percentiles.tif (cells with a liner), DIR/exceedance_probability.tif and\n"
      "DIR/exceedance_map.png (--limit), DIR/ensemble_map.png, DIR/morris.csv and\n"
      "DIR/morris.png (--sampler morris), DIR/cell_members.csv (--report) and\n"
      "DIR/ensemble_summary.txt; members write none of the run's fourteen text files. The\n"
      "same seed gives the same bytes for any number of threads and processes.\n"
      "Exit status: 0 done, 1 bad input (the message names the file, line and field), 2 bad\n"
      "command line.\n"
      "\n"
      "Example: 100 members of a Latin hypercube, with the landfill's chance of leaking more\n"
      "than 20 mm a year over 5 years:\n"
      "  lysim-ensemble runs/region --parameters uncertain.csv --sampler lhs --members 100 \\\n"
      "      --seed 1 --output ensemble --limit leakage:5:20 --crs EPSG:32610");
  app.set_version_flag("--version", std::string("lysim-ensemble ") + LYSIM_VERSION);
  EnsembleRequest q;
  // hardware_concurrency may return 0 when the number of cores is unknown, and one thread is used
  // then. This has to come before --threads is added: its help text prints the number, and it
  // stays in force when the option is absent.
  const unsigned cores = std::thread::hardware_concurrency();
  q.threads = cores == 0 ? 1 : static_cast<int>(cores);
  app.add_option("RUN_DIR", q.run_dir,
                 "The run folder: OUTPARAM.DAT and the climate and design files it names")
      ->required();
  app.add_option("--parameters", q.parameters, "The table of uncertain values")
      ->required()
      ->type_name("FILE.csv");
  // The empty description keeps the check's own text out of the help, where type_name already
  // shows the choices. The numeric ranges below do the same.
  app.add_option("--sampler", q.sampler,
                 "lhs (Latin hypercube) or morris (Morris elementary effects, for screening)")
      ->required()
      ->type_name("lhs|morris")
      ->check(CLI::IsMember({"lhs", "morris"}).description(""));
  // A count outside the range, such as 0, fails while parsing and so gives status 2. Whether a
  // Morris count suits the number of parameters cannot be told here, as the table has not been
  // read yet.
  app.add_option("--members", q.members,
                 "Members of the ensemble (Morris: a multiple of the parameters + 1)")
      ->required()
      ->type_name("N")
      ->check(CLI::Range(1, 10'000'000).description(""));
  app.add_option("--seed", q.seed, "Seed of the sampler: the same seed, the same members")
      ->required()
      ->type_name("S");
  app.add_option("--output", q.output, "The folder written")->required()->type_name("DIR");
  app.add_option("--limit", q.limit,
                 "A limit of landfill rules: the largest YEARS-year moving-window mean of "
                 "QUANTITY (recharge, leakage, ...) above MM mm per year, e.g. leakage:5:20")
      ->type_name("QUANTITY:YEARS:MM");
  app.add_option("--threads", q.threads,
                 "Members simulated at once (default: every core of the machine, " +
                     std::to_string(q.threads) + ")")
      ->type_name("N")
      ->check(CLI::Range(1, 4096).description(""));
  app.add_option("--cells", q.cells,
                 "The cells of the run: all (default), the first N, or records such as "
                 "1,17,200-210, as lysim --cells takes them")
      ->type_name("N|all|RECORDS");
  app.add_option("--crs", q.crs,
                 "The coordinate system of the cells' coordinates for the grids, e.g. EPSG:32610")
      ->type_name("CRS");
  // Kept as text until the parser is done, because ReportSelection has its own syntax and its own
  // exception. The default goes through the same conversion as a given value.
  std::string report = "none";
  app.add_option("--report", report,
                 "Cells whose members' values are written to DIR/cell_members.csv (a row per "
                 "cell and member): none (default), all, or cells such as 1,17,200-210 (their "
                 "places in the run, as lysim --report takes them)")
      ->type_name("CELLS");
  auto* climate = app.add_option("--climate", q.climate,
                                 "Each cell's weather from its station, as lysim --climate: a "
                                 "station table or a weather store of lysim-climate, in place of "
                                 "the climate files of OUTPARAM.DAT (loaded once for every member)")
                      ->type_name("FILE");
  auto* cells_of = app.add_option("--climate-cells", q.climate_cells,
                                  "With --climate: the station of every cell of the design file "
                                  "(CSV: cell,station)")
                       ->type_name("FILE");
  // Each of the two options requires the other, so either one alone is a bad command line.
  // --climate-memory depends on --climate only, which brings in the cells' table through this
  // pair.
  climate->needs(cells_of);
  cells_of->needs(climate);
  app.add_option("--climate-memory", q.climate_memory_mb,
                 "With --climate: the stations held in memory at most, in MB (default " +
                     std::to_string(kDefaultClimateMemoryMb) + ")")
      ->type_name("MB")
      ->needs(climate)
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 30).description(""));
  app.add_option("--climate-change", q.climate_change,
                 "Every member's daily weather changed as it is read, as lysim --climate-change: "
                 "a CSV table month,precipitation_factor,temperature_offset,solar_factor "
                 "(docs/scenarios.md)")
      ->type_name("FILE");
  // The flag states the opposite of the request's field, so it is read into a local and inverted
  // after parsing. Without the flag the check stays on.
  bool no_space_check = false;
  app.add_flag("--no-space-check", no_space_check,
               "Run even when the estimated size of the files exceeds the free space");
  app.add_option("--levels", q.levels, "Levels of each parameter in a Morris design (default 4)")
      ->type_name("P");
  bool quiet = false;
  app.add_flag("--quiet", quiet, "No progress line");
  // Returns the status as well as writing the message, so that a handler can report and leave in
  // one statement.
  const auto bad_command = [&](const std::string& problem) {
    err << "lysim-ensemble: " << problem << "\nRun 'lysim-ensemble --help' for the options.\n";
    return kExitBadCommand;
  };
  try {
    // CLI11 reports errors by throwing, and --help and --version as well, so the selection of
    // --report is parsed only for a command line that is to be run.
    app.parse(argc, argv);
    q.report = ReportSelection::parse(report);
  } catch (const CLI::ParseError& e) {
    // Help and version requests arrive as a ParseError with exit code 0. app.exit prints their
    // text to `out`, and the comma operator drops its result in favour of kExitDone.
    if (e.get_exit_code() == 0) return app.exit(e, out, err), kExitDone;  // --help, --version
    return bad_command(e.what());
  } catch (const std::invalid_argument& e) {
    // ReportSelection::parse knows nothing of the command line, so the option's name is put in
    // front of its message here.
    return bad_command("--report: " + std::string(e.what()));
  }
  q.space_check = !no_space_check;
  // The progress line, on a terminal only.
  q.processes = processes;
  // Comparing addresses tells whether `err` is the process's own standard error. Only then does
  // the terminal test of its descriptor say anything about `err`: a caller passing a string stream
  // gets no progress line even when run from a terminal.
  q.progress = !quiet && &err == &std::cerr && isatty(STDERR_FILENO) == 1;
  try {
    run_ensemble(q, out, err, executor);
  } catch (const InputError& e) {
    err << "lysim-ensemble: " << e.what() << '\n';
    return kExitBadInput;
  }
  return kExitDone;
}

}  // namespace lysim::ensemble
