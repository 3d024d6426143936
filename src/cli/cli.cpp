// The command line: the run folder, the answers to the two console
// questions, the number of threads and the progress line.
#include "cli/cli.hpp"

#include <CLI/CLI.hpp>
#include <cctype>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/errors.hpp"
#include "cli/program.hpp"
#include "driver/dialogue.hpp"
#include "maps/maps.hpp"
#include "options/unknown_option.hpp"

#ifndef LYSIM_VERSION
#define LYSIM_VERSION "unknown"
#endif

namespace lysim {
namespace {

// --cells names records when it holds a comma or a range ("2,4-5",
// "200-210"); any other text is a cell count as the console takes it (a
// count of 0 or less runs no cell; "-3" is a count).
bool names_records(const std::string& text) {
  const std::size_t dash = text.find('-');
  return text.find(',') != std::string::npos || (dash != std::string::npos && dash > 0 &&
                                                 std::isdigit(static_cast<unsigned char>(text[0])));
}

NumberRanges records_named(const std::string& text) {
  try {
    return NumberRanges::parse(text, "record number");
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument(
        "expected N, all, or record numbers and ranges such as 1,17,200-210; " +
        std::string(e.what()) + " in '" + text + "'");
  }
}

// "all", records, or a cell count; empty when it is one of them.
std::string cells_problem(const std::string& text) {
  if (text == "all") return {};
  if (names_records(text)) {
    try {
      records_named(text);
      return {};
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
  }
  int n = 0;
  const std::string problem = console_answer_problem(text, n);
  if (problem.empty()) return {};
  return problem + " (or 'all', or record numbers and ranges such as 1,17,200-210)";
}

// The run folder must be there: a missing one is not a missing run
// parameter file.
std::string run_folder_problem(const std::string& dir) {
  std::error_code ec;
  const auto type = std::filesystem::status(dir, ec).type();
  if (type == std::filesystem::file_type::not_found) return "no run folder '" + dir + "'";
  if (type != std::filesystem::file_type::none && type != std::filesystem::file_type::directory)
    return "the run folder '" + dir + "' is not a folder";
  return {};  // a folder, or one that cannot be looked at: reading it says why
}

// Arguments left over that are not options: more than one run folder.
std::string leftover_problem(const CLI::App& app, const std::string& dir, bool bare_maps) {
  for (const std::string& arg : app.remaining())
    if (arg != "--")
      return "more than one run folder: '" + dir + "' and '" + arg + "'" +
             (bare_maps ? "; a maps folder is named as --maps=DIR" : "");
  return {};
}

// The maps option in the help as it is written, --maps[=DIR], without the
// empty default of its value.
class Formatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* o, bool positional) const override {
    std::string name = CLI::Formatter::make_option_name(o, positional);
    if (const std::size_t at = name.find("{}"); at != std::string::npos)
      name.replace(at, 2, "[=DIR]");
    return name;
  }
};

int default_threads() {
  // The standard lets this be 0 when the number of cores is not known; the run needs at least one
  // thread.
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
  app.formatter(std::make_shared<Formatter>());
  // Unknown options and a second run folder get messages of their own.
  app.allow_extras();

  ProgramOptions o;
  std::string cells;
  bool yes = false, quiet = false;
  o.threads = default_threads();
  app.add_option("DIR", o.dir, "Run folder (default: the current folder)");
  app.add_option("--cells", cells,
                 "Answer to \"Tapper le nombre de mailles\": the first N records of the design "
                 "file, all of them, or the records listed, such as 1,17,200-210 (in file order; "
                 "17-17 runs record 17 alone)")
      ->type_name("N|all|RECORDS")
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
  // A value only as --maps=DIR: a folder after --maps is the run folder.
  auto* maps = app.add_flag("--maps{}", o.maps_dir,
                            "Also write maps of the run into DIR (default: maps/ in the run "
                            "folder): a CF NetCDF file, GeoTIFFs of the multi-year means and of "
                            "what each cell is, and a PNG page of mean annual recharge")
                   ->type_name("");
  app.add_flag("--maps-monthly", o.maps_monthly,
               "With --maps: the maps also hold the monthly totals of every reported year (5 "
               "quantities, as the report's monthly sections), for lysim-stats by month")
      ->needs(maps);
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

  auto* climate = app.add_option("--climate", o.climate,
                                 "Each cell's weather from its station: a station table (CSV: "
                                 "station,precipitation,temperature,solar, the three climate "
                                 "files of each station, relative to the table's folder) or a "
                                 "weather store of lysim-climate (climate.nc), in place of the "
                                 "climate files of OUTPARAM.DAT")
                      ->type_name("FILE");
  auto* cells_of = app.add_option("--climate-cells", o.climate_cells,
                                  "With --climate: the station of every cell of the design file "
                                  "(CSV: cell,station; lysim-climate and lysim-design write one)")
                       ->type_name("FILE");
  climate->needs(cells_of);
  cells_of->needs(climate);
  app.add_option("--climate-memory", o.climate_memory_mb,
                 "With --climate: the stations held in memory at most, in MB (default " +
                     std::to_string(kDefaultClimateMemoryMb) +
                     "); the stations of the cells under way are held even above it")
      ->type_name("MB")
      ->needs(climate)
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 30).description(""));

  app.add_option("--climate-change", o.climate_change,
                 "Change the daily weather as it is read by a climate-change scenario (the "
                 "delta method): a CSV table month,precipitation_factor,temperature_offset,"
                 "solar_factor of twelve rows, months 1 to 12 (with a column station: rows of "
                 "single stations of --climate); the precipitation and solar radiation of each "
                 "day are multiplied by the factors of its month, the offset (degrees C) is "
                 "added to its temperature")
      ->type_name("FILE");

  auto bad_command = [&](const std::string& problem) {
    err << "lysim: " << problem << "\nRun 'lysim --help' for the options.\n";
    return kExitBadCommand;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e, out, err), kExitDone;  // --help, --version
    // A misspelt option is the likely cause of what the parser found wrong.
    const std::string unknown = unknown_option_problem(app);
    return bad_command(unknown.empty() ? e.what() : unknown);
  }
  for (const std::string& problem :
       {unknown_option_problem(app),
        leftover_problem(app, o.dir, maps->count() > 0 && o.maps_dir.empty()),
        run_folder_problem(o.dir)})
    if (!problem.empty()) return bad_command(problem);

  if (yes) o.answers.go = 1;
  if (cells == "all") {
    o.all_cells = true;
  } else if (names_records(cells)) {
    // The first N records, listed: the run of `--cells N`.
    o.records = records_named(cells);
    if (o.records->from_one()) {
      o.answers.cells = o.records->last();
      o.records.reset();
    }
  } else if (!cells.empty()) {
    console_answer_problem(cells, o.answers.cells.emplace());
  }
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
