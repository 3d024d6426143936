#include "cli/program.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <exception>
#include <filesystem>
#include <istream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/errors.hpp"
#include "cli/cli.hpp"
#include "cli/progress.hpp"
#include "input/design_record.hpp"
#include "input/design_record_count.hpp"
#include "input/run_parameter_file.hpp"
#include "maps/land_classes.hpp"
#include "maps/maps.hpp"
#include "run/journal.hpp"
#include "run/map_values_file.hpp"
#include "run/output_checks.hpp"
#include "run/output_size.hpp"
#include "run/run_files.hpp"
#include "run/run_grid.hpp"
#include "run/run_lock.hpp"
#include "run/stop_signals.hpp"

namespace lysim {
namespace {

constexpr const char* kConsoleFailed = "standard output: writing the console lines failed";

#ifndef LYSIM_VERSION
#define LYSIM_VERSION "unknown"
#endif

// Where the maps of the run go.
std::string maps_folder(const ProgramOptions& o) {
  return o.maps_dir.empty() ? (std::filesystem::path(o.dir) / "maps").string() : o.maps_dir;
}

// The files the run writes besides its outputs: the journal, the map
// values, the lock, and the maps of a run with maps.
std::vector<RunOwnFile> own_files(const ProgramOptions& o) {
  std::vector<RunOwnFile> own = run_own_files(o.dir);
  if (!o.maps) return own;
  const std::string dir = maps_folder(o);
  own.push_back({dir, "the maps folder"});
  const maps::MapFiles m = maps::map_files_in(dir);
  own.push_back({m.netcdf, "the NetCDF file of the maps"});
  for (const std::string& tif : m.geotiffs) own.push_back({tif, "a GeoTIFF of the maps"});
  own.push_back({m.png, "the map page"});
  return own;
}

// Writes the maps of the run and says where they are, on `err` (the
// console lines of the run stay as they are).
void write_run_maps(const ProgramOptions& o, const RunParameters& p, const RunFiles& files,
                    const maps::MapCollector& collector, std::ostream& err) {
  maps::MapInfo info;
  info.crs = o.crs;
  info.station = files.climate->station_title();
  info.average_skip_years = p.average_skip_years;
  info.series_year = p.series_year;
  info.source = std::string("lysim ") + LYSIM_VERSION;
  const maps::MapFiles f = maps::write_maps(maps_folder(o), collector, info);
  err << "maps: " << f.netcdf << ", " << f.geotiffs.size() << " GeoTIFFs and " << f.png << '\n';
  if (o.crs.empty())
    err << "maps: no --crs given: the grids carry no coordinate system (x and y are the cells' "
           "coordinates as in the design file)\n";
}

// What the checks of the inputs before the run found that does not stop it.
struct InputChecks {
  std::vector<std::string> warnings;  // listed before the run
  int warning_count = 0;
  bool numbers_repeat = false;  // a cell number is used by more than one record
};

// The checks of the climate source and the design records the run uses (the
// records chosen, when chosen). The problems of every file are listed at
// once in one InputError.
InputChecks check_inputs(const RunParameters& p, RunFiles& files, const NumberRanges* records) {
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
    auto w = files.climate->check(p.year_count);
    const int n = static_cast<int>(w.size());
    warn(std::move(w), n);
  });
  collect([&] {
    DesignFileCheck d = check_design_file(files.design_path, p, records);
    c.numbers_repeat = d.numbers_repeat;
    warn(std::move(d.warnings), d.warning_count);
  });
  if (!errors.empty()) throw InputError(errors);
  std::vector<std::string> switches = switch_warnings(p);
  warn(switches, static_cast<int>(switches.size()));
  if (p.series_year < 1 || p.series_year > p.year_count)
    warn({"OUTPARAM.DAT:22: the year of the grid series files, " + std::to_string(p.series_year) +
          ", is not one of the " + std::to_string(p.year_count) +
          " simulated years: the twelve grid series files will hold only zeros"},
         1);
  return c;
}

// How a user names the run folder in a command.
std::string folder_argument(const std::string& dir) {
  if (dir.empty() || dir == ".") return "";
  return " " + dir;
}

// The journal left in the folder, if any. A plain run replaces a damaged
// one (and says so); a resumed run cannot go on without it.
std::optional<JournalState> journal_found(const ProgramOptions& o, std::ostream& err) {
  try {
    return read_journal(o.dir);
  } catch (const InputError& e) {
    if (o.resume) throw;
    err << "lysim: " << e.what() << "; it is replaced\n";
    return std::nullopt;
  }
}

// Before a plain run replaces the files of a stopped run: on the console
// when the user is about to answer whether to go on, else on `err`.
void tell_of_stopped_run(const JournalState& j, const ProgramOptions& o, std::ostream& out,
                         std::ostream& err) {
  std::ostream& to = o.answers.go ? err : out;
  to << "lysim: this folder holds a run stopped after " << j.cells_complete << " of "
     << j.cells_total << " cells; going on replaces its files (to finish it instead: lysim "
     << "--resume" << folder_argument(o.dir) << ")\n";
  to.flush();
}

// The maps of a resumed run hold every cell only when the map values of
// the cells complete were kept, that is when the stopped run wrote maps
// too; and a run started with maps is finished with them, or the values
// kept so far would be lost.
void check_resumed_maps(const JournalState& stopped, bool maps) {
  if (maps && !stopped.map_values)
    throw InputError(
        "cannot resume with --maps: the run was started without --maps (or by an "
        "earlier lysim), so the values of its " +
        std::to_string(stopped.cells_complete) +
        " cells complete were not kept for the maps; resume without --maps, or "
        "start the run again with --maps");
  if (!maps && stopped.map_values)
    throw InputError(
        "cannot resume without --maps: the run was started with --maps, and its "
        "maps need the values kept for the cells complete; resume with --maps");
}

const char* signal_name(int sig) { return sig == SIGINT ? "SIGINT" : "SIGTERM"; }

// The item of the fingerprint of a run of chosen records (only such a run
// has it, so that the journal of any other run is as it was): a resume
// with other records is refused, one without --cells takes them.
constexpr const char* kChosenRecords = "the records chosen with --cells";

std::optional<NumberRanges> chosen_records_of(const JournalState& stopped) {
  for (const auto& [name, value] : stopped.fingerprint.items)
    if (name == kChosenRecords) return NumberRanges::parse(value, "record");
  return std::nullopt;
}

}  // namespace

int run_program(const ProgramOptions& o, std::istream& in, std::ostream& out, std::ostream& err) {
  ProgressLine progress(err, o.progress);
  std::unique_ptr<RunJournal> journal;  // kept while the run is under way
  int cells_total = 0;
  auto tell_resumable = [&] {
    // A run that failed half way (a full disk, a file removed) can go on
    // where the journal says once the cause is removed.
    if (journal && journal->state().cells_complete > 0)
      err << "lysim: " << journal->state().cells_complete << " of " << cells_total
          << " cells are complete; once the cause is removed, resume with --resume\n";
  };
  try {
    // One run at a time in a folder, from before anything is read.
    const RunLock lock(o.dir, err);
    RunParameters p = read_run_parameters(o.dir, out);
    auto files = load_run_inputs(p, o.dir);
    const std::optional<JournalState> stopped = journal_found(o, err);
    DialogueAnswers answers = o.answers;
    if (o.all_cells) {
      answers.cells = count_design_records(files->design_path);
      if (*answers.cells == 0)
        throw InputError("the soil and design file '" + files->design_path +
                         "' is empty: --cells all finds no record to run");
    }
    std::optional<NumberRanges> records = o.records;
    if (o.resume && stopped && !records && !answers.cells) records = chosen_records_of(*stopped);
    if (records) answers.cells = static_cast<int>(records->count());
    const NumberRanges* chosen = records ? &*records : nullptr;
    if (o.resume) {
      if (!stopped)
        throw InputError("nothing to resume: no journal of a stopped run ('" + journal_path(o.dir) +
                         "')");
      // The answers of the stopped run, unless given again (and then checked).
      if (!answers.go) answers.go = 1;
      if (!answers.cells) answers.cells = stopped->cells_total;
    } else if (stopped) {
      tell_of_stopped_run(*stopped, o, out, err);
    }
    // The time spent waiting for the answers is no part of the run's time.
    const auto asked = std::chrono::steady_clock::now();
    const bool go = console_dialogue(p, in, out, answers);
    progress.exclude(std::chrono::steady_clock::now() - asked);
    if (!go) return 0;
    if (p.cell_count <= 0 && !o.resume) {
      // Nothing to write: the files of an earlier run (or of a stopped
      // one, with its journal) stay as they are.
      err << "lysim: no cell was run (the cell count is " << p.cell_count
          << "); the output files were left as they were\n";
      return 0;
    }

    // Every input is checked before the first cell and before any output
    // file is touched, so that a long run never dies half way on its input
    // and a run that does not start leaves earlier results as they were.
    const InputChecks checks = check_inputs(p, *files, chosen);
    for (const std::string& w : checks.warnings) err << "lysim: warning: " << w << '\n';
    if (checks.warning_count > static_cast<int>(checks.warnings.size()))
      err << "lysim: (" << checks.warning_count - static_cast<int>(checks.warnings.size())
          << " more warnings not listed)\n";
    // The maps' grid is checked with the inputs: every cell on one
    // 250 m lattice, one record per place; and the map writers are loaded
    // now, not found missing at the end of a long run.
    std::optional<maps::MapCollector> collector;
    if (o.maps && p.cell_count > 0) {
      maps::load_map_writers();
      collector.emplace(maps::read_map_grid(files->design_path, p.cell_count, chosen));
      // The land classes of a design file built by lysim-design, if its
      // side file is there.
      const maps::LandClasses classes =
          maps::read_land_classes(files->design_path, collector->grid(), chosen);
      if (!classes.problem.empty()) err << "lysim: warning: " << classes.problem << '\n';
      if (!classes.classes.empty()) collector->set_land_classes(classes.classes);
      p.collect_map_values = true;
      p.collect_monthly_map_values = o.maps_monthly;
    }
    const int cells = std::max(p.cell_count, 0);
    if (o.report.last_listed() > cells) {
      err << "lysim: --report names cell " << o.report.last_listed() << ", but the run has "
          << cells << (cells == 1 ? " cell\n" : " cells\n");
      return kExitBadCommand;
    }

    // From here on a signal stops the run in order (before the first cell,
    // the outputs and journal then hold no cell).
    StopSignals signals;
    JournalState start;
    start.fingerprint = run_fingerprint(p, *files, o.report.text());
    if (chosen) start.fingerprint.add(kChosenRecords, chosen->text());
    start.cells_total = std::max(p.cell_count, 0);
    const OutputEstimate estimate = estimate_output_size(p, o.report);
    if (o.space_check) {
      const std::string problem = free_space_problem(*files, p, estimate);
      if (!problem.empty()) throw InputError(problem);
    }
    BalanceWatch watch;
    // No output is opened before every output is known to be writable and
    // none would destroy an input or another file of the run.
    check_outputs(p, o.dir, own_files(o), o.resume ? OutputMode::append : OutputMode::replace);
    // The map values of the cells written, on the disk for a resumed run.
    std::unique_ptr<MapValuesFile> map_values;
    if (o.resume) {
      const std::string changed = fingerprint_difference(stopped->fingerprint, start.fingerprint);
      if (!changed.empty())
        throw InputError("cannot resume: " + changed +
                         " since the run stopped; start it again without --resume");
      check_resumed_maps(*stopped, collector.has_value());
      start = *stopped;
      if (collector)
        map_values = MapValuesFile::resume(
            o.dir, p.year_count, p.collect_monthly_map_values, *start.map_values,
            start.cells_complete,
            [&](int cell, const CellMapValues& v) { collector->add(cell, v); });
      if (!start.hashes)
        err << "lysim: the journal was written by an earlier lysim and holds no hashes of the "
               "outputs: the parts of them kept are taken as they are\n";
      reopen_run_outputs(*files, p, start.lengths, start.hashes ? &*start.hashes : nullptr);
      watch = start.watch;
    } else {
      // The journal first: if the program ends while the outputs are being
      // replaced, the journal already says that no cell is complete.
      if (collector) start.map_values = MapValuesMark{};
      write_journal(o.dir, start);
      open_output_files(*files, p);
      if (collector)
        map_values = MapValuesFile::create(o.dir, p.year_count, p.collect_monthly_map_values);
      else
        MapValuesFile::remove(o.dir);  // of an earlier run with maps
    }
    cells_total = start.cells_total;
    journal =
        std::make_unique<RunJournal>(o.dir, start, o.journal_interval, *files, p, map_values.get());

    RunOptions run;
    run.threads = o.threads;
    run.watch = &watch;
    run.cells_before = start.cells_complete;
    run.stop = &StopSignals::requested();
    run.journal = journal.get();
    run.report = &o.report;
    run.records = chosen;
    progress.start_from(start.cells_complete);
    if (collector)
      run.cell_written = [&](int cell, const CellOutput& done) {
        collector->add(cell, done.maps);
        map_values->append(cell, done.maps);
      };
    if (o.summary && p.cell_count > 0)
      err << "lysim: about " << size_text(estimate.total() - estimate.map_values)
          << " of output files\n";
    run.progress = [&](int done, int total) {
      // A full disk is reported at the cell it happens, not days later.
      check_output_streams(*files, p);
      if (!out) throw InputError(kConsoleFailed);
      progress.update(done, total);
    };
    const GridRun grid_run = o.grid_run ? o.grid_run : GridRun(run_grid);
    int complete = 0;
    if (o.progress) {
      ConsoleBelowProgress below(out, progress);
      std::ostream console(&below);
      complete = grid_run(p, *files, console, run);
      console.flush();
    } else {
      complete = grid_run(p, *files, out, run);
    }
    check_output_files(*files, p, true);
    progress.clear();
    out.flush();
    if (!out) throw InputError(kConsoleFailed);
    if (complete < p.cell_count) {
      const int sig = StopSignals::requested().load();
      err << "lysim: stopped by " << signal_name(sig) << ": " << complete << " of " << p.cell_count
          << " cells are complete in the output files; to finish the run, "
          << "resume with --resume (lysim --resume" << folder_argument(o.dir) << ")\n";
      return 128 + sig;
    }
    journal.reset();
    remove_journal(o.dir);
    if (map_values) {
      map_values.reset();
      MapValuesFile::remove(o.dir);
    }
    if (collector) write_run_maps(o, p, *files, *collector, err);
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
    tell_resumable();
    return 1;
  } catch (const std::exception& e) {
    // Not the input's fault (memory, threads): still an orderly end.
    progress.clear();
    out.flush();
    err << "lysim: the run stops: " << e.what() << '\n';
    tell_resumable();
    return 1;
  }
}

int run_program(const std::string& dir, std::istream& in, std::ostream& out, std::ostream& err) {
  ProgramOptions o;
  o.dir = dir;
  return run_program(o, in, out, err);
}

}  // namespace lysim
