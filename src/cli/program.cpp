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
#include "input/climate_change.hpp"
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
  const maps::MapFiles m = maps::map_file_paths(dir);
  own.push_back({m.netcdf, "the NetCDF file of the maps"});
  for (const std::string& tif : m.geotiffs) own.push_back({tif, "a GeoTIFF of the maps"});
  own.push_back({m.png, "the map page"});
  return own;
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
  if (j.map_values && j.cells_complete == j.cells_total)
    to << "lysim: this folder holds a run of " << j.cells_total
       << " cells, complete but for its maps; going on replaces its files (to write just its "
       << "maps instead: lysim --resume" << folder_argument(o.dir) << " --maps)\n";
  else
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
// The item of the fingerprint of a run whose cells have the weather of
// their stations (only such a run has it): a resume must name them again.
constexpr const char* kStationWeather = "the weather of the cells";
// The item of the fingerprint of a run with a climate change (only such a
// run has it; the table's content is among the climate source's files).
constexpr const char* kClimateChange = "the climate change";

std::optional<std::string> item_of(const JournalState& stopped, const std::string& name) {
  for (const auto& [n, value] : stopped.fingerprint.items)
    if (n == name) return value;
  return std::nullopt;
}

// The options of a run's stations, as the journal keeps them.
std::string station_options(const ProgramOptions& o) {
  if (o.climate.empty()) return {};
  return "--climate " + o.climate + " --climate-cells " + o.climate_cells;
}

std::optional<NumberRanges> chosen_records_of(const JournalState& stopped) {
  if (const auto value = item_of(stopped, kChosenRecords))
    return NumberRanges::parse(*value, "record");
  return std::nullopt;
}

// A run started with stations is resumed with the same options, and one
// started without them is resumed without.
void check_resumed_weather(const JournalState& stopped, const ProgramOptions& o) {
  const std::string then = item_of(stopped, kStationWeather).value_or("");
  const std::string now = station_options(o);
  if (then == now) return;
  if (now.empty())
    throw InputError("cannot resume without the stations: the run was started with " + then +
                     "; resume with them");
  if (then.empty())
    throw InputError("cannot resume with " + now +
                     ": the run was started with the climate files of OUTPARAM.DAT for every "
                     "cell; resume without --climate, or start the run again");
  throw InputError("cannot resume with " + now + ": the run was started with " + then +
                   "; resume with those, or start the run again without --resume");
}

// A run started with a climate change is resumed with the same table, and
// one started without is resumed without.
void check_resumed_change(const JournalState& stopped, const ProgramOptions& o) {
  const std::string then = item_of(stopped, kClimateChange).value_or("");
  if (then == o.climate_change) return;
  if (o.climate_change.empty())
    throw InputError(
        "cannot resume without --climate-change: the run was started with "
        "--climate-change " +
        then + "; resume with it");
  if (then.empty())
    throw InputError("cannot resume with --climate-change " + o.climate_change +
                     ": the run was started without a climate change; resume without it, or "
                     "start the run again");
  throw InputError("cannot resume with --climate-change " + o.climate_change +
                   ": the run was started with --climate-change " + then +
                   "; resume with that, or start the run again without --resume");
}

// Writes the maps of the run and says where they are, on `err` (the
// console lines of the run stay as they are). Returns the exit status: the
// maps are written last, while the journal and the map values are still
// kept, so that maps that could not be written (a full disk) or whose
// writing was stopped are written by a resume, which runs no cell again.
int write_run_maps(const ProgramOptions& o, const RunParameters& p, const RunFiles& files,
                   const maps::MapCollector& collector, std::ostream& err) {
  maps::MapInfo info;
  info.crs = o.crs;
  info.station = files.climate->station_title();
  info.station_count = files.climate->station_count();
  info.climate_change = files.climate->weather_change();
  info.climate_change_title = std::filesystem::path(o.climate_change).filename().string();
  info.average_skip_years = p.average_skip_years;
  info.series_year = p.series_year;
  info.source = std::string("lysim ") + LYSIM_VERSION;
  info.stop = &StopSignals::requested();
  const std::string resume = "lysim --resume" + folder_argument(o.dir) + " --maps" +
                             (o.maps_dir.empty() ? "" : "=" + o.maps_dir);
  try {
    const maps::MapFiles f = maps::write_maps(maps_folder(o), collector, info);
    err << "maps: " << f.netcdf << ", " << f.geotiffs.size() << " GeoTIFFs and " << f.png << '\n';
  } catch (const InputError& e) {
    const std::string kept = "the output files hold every cell; the maps ";
    if (const int sig = StopSignals::requested().load()) {
      err << "lysim: stopped by " << signal_name(sig) << " while writing the maps: " << kept
          << "were neither written nor replaced; to write them: " << resume << '\n';
      return 128 + sig;
    }
    err << "lysim: " << e.what() << '\n'
        << "lysim: " << kept << "were neither written nor replaced (no part of a map is left); "
        << "once the cause is removed, " << resume << " writes them\n";
    return kExitBadInput;
  }
  if (o.crs.empty())
    err << "maps: no --crs given: the grids carry no coordinate system (x and y are the cells' "
           "coordinates as in the design file)\n";
  return 0;
}

// The program's run from its inputs to its summary, in four stages, each a
// member function: prepare the inputs, start or resume, execute, finish.
// What a stage leaves for the next is kept in the members. A new mode of
// running is a stage of its own (or a choice within one), not an edit in
// the middle of another.
class ProgramRun {
 public:
  ProgramRun(const ProgramOptions& o, std::istream& in, std::ostream& out, std::ostream& err)
      : o_(o), in_(in), out_(out), err_(err), progress_(err, o.progress) {}

  // Every stage in turn; returns the exit status (see run_program).
  int run() {
    try {
      return stages();
    } catch (const InputError& e) {
      failed(e.what());
      return 1;
    } catch (const std::exception& e) {
      // Not the input's fault (memory, threads): still an orderly end.
      failed(std::string("the run stops: ") + e.what());
      return 1;
    }
  }

 private:
  int stages() {
    // One run at a time in a folder, from before anything is read.
    const RunLock lock(o_.dir, err_);
    // What the stages opened is closed, in the reverse order, before the
    // lock goes (the journal stays for the message of a failed run).
    struct Close {
      ProgramRun& r;
      ~Close() { r.close(); }
    } close{*this};
    if (const std::optional<int> status = prepare_inputs()) return *status;
    start_or_resume();
    return finish(execute());
  }

  // ---- 1. Prepare the inputs ----

  // The run parameter file, the inputs it names, the journal of a stopped
  // run, the console dialogue, then the checks of every input and of the
  // maps' grid. Returns the exit status when there is nothing to run.
  std::optional<int> prepare_inputs() {
    p_ = read_run_parameters(o_.dir, out_);
    if (o_.climate.empty()) {
      files_ = load_run_inputs(p_, o_.dir, nullptr, o_.climate_change);
    } else {
      StationChoice stations;
      stations.climate = o_.climate;
      stations.cells = o_.climate_cells;
      stations.memory_bytes = o_.climate_memory_mb << 20;
      stations.threads = o_.threads;
      files_ = load_run_inputs(p_, o_.dir, &stations, o_.climate_change);
    }
    stopped_ = journal_found(o_, err_);
    DialogueAnswers answers = settled_answers();
    // The time spent waiting for the answers is no part of the run's time.
    const auto asked = std::chrono::steady_clock::now();
    const bool go = console_dialogue(p_, in_, out_, answers);
    progress_.exclude(std::chrono::steady_clock::now() - asked);
    if (!go) return 0;
    if (p_.cell_count <= 0 && !o_.resume) {
      // Nothing to write: the files of an earlier run (or of a stopped
      // one, with its journal) stay as they are.
      err_ << "lysim: no cell was run (the cell count is " << p_.cell_count
           << "); the output files were left as they were\n";
      return 0;
    }
    // Every input is checked before the first cell and before any output
    // file is touched, so that a long run never dies half way on its input
    // and a run that does not start leaves earlier results as they were.
    checks_ = check_inputs(p_, *files_, chosen());
    if (!o_.climate.empty())
      err_ << "lysim: each cell has the weather of its station: "
           << files_->climate->station_title() << ", assigned by " << o_.climate_cells
           << " (the climate files of OUTPARAM.DAT are not read)\n";
    if (!o_.climate_change.empty()) {
      const std::string change = files_->climate->weather_change();
      if (change.empty())
        err_ << "lysim: the climate change " << o_.climate_change
             << " changes nothing (every factor 1, every offset 0): the weather is as read\n";
      else
        err_ << "lysim: the daily weather is changed as it is read by the climate change " << change
             << '\n';
    }
    for (const std::string& w : checks_.warnings) err_ << "lysim: warning: " << w << '\n';
    if (checks_.warning_count > static_cast<int>(checks_.warnings.size()))
      err_ << "lysim: (" << checks_.warning_count - static_cast<int>(checks_.warnings.size())
           << " more warnings not listed)\n";
    prepare_maps();
    const int cells = std::max(p_.cell_count, 0);
    if (o_.report.last_listed() > cells) {
      err_ << "lysim: --report names cell " << o_.report.last_listed() << ", but the run has "
           << cells << (cells == 1 ? " cell\n" : " cells\n");
      return kExitBadCommand;
    }
    return std::nullopt;
  }

  // The answers of the dialogue given beforehand: of the command line, the
  // records chosen (their count), and for a resume those of the stopped run.
  DialogueAnswers settled_answers() {
    DialogueAnswers answers = o_.answers;
    if (o_.all_cells) {
      answers.cells = count_design_records(files_->design_path);
      if (*answers.cells == 0)
        throw InputError("the soil and design file '" + files_->design_path +
                         "' is empty: --cells all finds no record to run");
    }
    records_ = o_.records;
    if (o_.resume && stopped_ && !records_ && !answers.cells)
      records_ = chosen_records_of(*stopped_);
    if (records_) answers.cells = static_cast<int>(records_->count());
    if (o_.resume) {
      if (!stopped_)
        throw InputError("nothing to resume: no journal of a stopped run ('" +
                         journal_path(o_.dir) + "')");
      // The answers of the stopped run, unless given again (and then checked).
      if (!answers.go) answers.go = 1;
      if (!answers.cells) answers.cells = stopped_->cells_total;
    } else if (stopped_) {
      tell_of_stopped_run(*stopped_, o_, out_, err_);
    }
    return answers;
  }

  // The maps' grid is checked with the inputs: every cell on one 250 m
  // lattice, one record per place; and the map writers are loaded now, not
  // found missing at the end of a long run.
  void prepare_maps() {
    if (!o_.maps || p_.cell_count <= 0) return;
    maps::load_map_writers();
    if (const std::string problem = maps::map_folder_problem(maps_folder(o_)); !problem.empty())
      throw InputError(problem);
    maps::LatticeLimit limit;
    limit.max_places = o_.maps_max_cells;
    limit.years = p_.year_count;
    limit.series = p_.series_year >= 1 && p_.series_year <= p_.year_count;
    limit.monthly = o_.maps_monthly;
    collector_.emplace(maps::read_map_grid(files_->design_path, p_.cell_count, limit, chosen()));
    // The land classes of a design file built by lysim-design, if its side
    // file is there.
    const maps::LandClasses classes =
        maps::read_land_classes(files_->design_path, collector_->grid(), chosen());
    if (!classes.problem.empty()) err_ << "lysim: warning: " << classes.problem << '\n';
    if (!classes.classes.empty()) collector_->set_land_classes(classes.classes);
    p_.collect_map_values = true;
    p_.collect_monthly_map_values = o_.maps_monthly;
  }

  // ---- 2. Start or resume ----

  // The fingerprint of the run, the room for its outputs, every output
  // checked; then the outputs replaced and a new journal written, or those
  // of the stopped run reopened where its journal says.
  void start_or_resume() {
    // From here on a signal stops the run in order (before the first cell,
    // the outputs and journal then hold no cell).
    signals_.emplace();
    start_.fingerprint = run_fingerprint(p_, *files_, o_.report.text());
    if (chosen()) start_.fingerprint.add(kChosenRecords, chosen()->text());
    if (!o_.climate.empty()) start_.fingerprint.add(kStationWeather, station_options(o_));
    if (!o_.climate_change.empty()) start_.fingerprint.add(kClimateChange, o_.climate_change);
    start_.cells_total = std::max(p_.cell_count, 0);
    estimate_ = estimate_output_size(p_, o_.report);
    if (o_.space_check) {
      const std::string problem = free_space_problem(*files_, p_, estimate_);
      if (!problem.empty()) throw InputError(problem);
    }
    // No output is opened before every output is known to be writable and
    // none would destroy an input or another file of the run.
    std::vector<ClimateFile> weather;
    if (!o_.climate.empty() || !o_.climate_change.empty()) weather = files_->climate->files();
    if (o_.climate.empty())  // the three climate files are lines 1 to 3, checked as such
      std::erase_if(weather, [](const ClimateFile& f) { return f.role != kClimateChangeRole; });
    check_outputs(p_, o_.dir, own_files(o_), o_.resume ? OutputMode::append : OutputMode::replace,
                  weather);
    if (o_.resume)
      resume();
    else
      start();
    cells_total_ = start_.cells_total;
    journal_ = std::make_unique<RunJournal>(o_.dir, start_, o_.journal_interval, *files_, p_,
                                            map_values_.get());
  }

  void resume() {
    check_resumed_weather(*stopped_, o_);
    check_resumed_change(*stopped_, o_);
    const std::string changed = fingerprint_difference(stopped_->fingerprint, start_.fingerprint);
    if (!changed.empty())
      throw InputError("cannot resume: " + changed +
                       " since the run stopped; start it again without --resume");
    check_resumed_maps(*stopped_, collector_.has_value());
    start_ = *stopped_;
    // The map values of the cells written, on the disk.
    if (collector_)
      map_values_ = MapValuesFile::resume(
          o_.dir, p_.year_count, p_.collect_monthly_map_values, *start_.map_values,
          start_.cells_complete,
          [&](int cell, const CellMapValues& v) { collector_->add(cell, v); });
    if (!start_.hashes)
      err_ << "lysim: the journal was written by an earlier lysim and holds no hashes of the "
              "outputs: the parts of them kept are taken as they are\n";
    reopen_run_outputs(*files_, p_, start_.lengths, start_.hashes ? &*start_.hashes : nullptr);
    watch_ = start_.watch;
  }

  void start() {
    // The journal first: if the program ends while the outputs are being
    // replaced, the journal already says that no cell is complete.
    if (collector_) start_.map_values = MapValuesMark{};
    write_journal(o_.dir, start_);
    open_output_files(*files_, p_);
    if (collector_)
      map_values_ = MapValuesFile::create(o_.dir, p_.year_count, p_.collect_monthly_map_values);
    else
      MapValuesFile::remove(o_.dir);  // of an earlier run with maps
  }

  // ---- 3. Execute ----

  // The cells of the run, by the grid run of the options; returns the cells
  // complete in the files.
  int execute() {
    RunOptions run;
    run.threads = o_.threads;
    run.watch = &watch_;
    run.cells_before = start_.cells_complete;
    run.stop = &StopSignals::requested();
    run.journal = journal_.get();
    run.report = &o_.report;
    run.records = chosen();
    progress_.start_from(start_.cells_complete);
    if (collector_)
      run.cell_written = [&](int cell, const CellOutput& done) {
        collector_->add(cell, done.maps);
        map_values_->append(cell, done.maps);
      };
    if (o_.summary && p_.cell_count > 0)
      err_ << "lysim: about " << size_text(estimate_.total() - estimate_.map_values)
           << " of output files\n";
    run.progress = [&](int done, int total) {
      // A full disk is reported at the cell it happens, not days later.
      check_output_streams(*files_, p_);
      if (!out_) throw InputError(kConsoleFailed);
      progress_.update(done, total);
    };
    const GridRun grid_run = o_.grid_run ? o_.grid_run : GridRun(run_grid);
    int complete = 0;
    if (o_.progress) {
      ConsoleBelowProgress below(out_, progress_);
      std::ostream console(&below);
      complete = grid_run(p_, *files_, console, run);
      console.flush();
    } else {
      complete = grid_run(p_, *files_, out_, run);
    }
    check_output_files(*files_, p_, true);
    progress_.clear();
    out_.flush();
    if (!out_) throw InputError(kConsoleFailed);
    return complete;
  }

  // ---- 4. Finish ----

  // A run stopped by a signal says how to go on; a run done removes its
  // journal, writes its maps and gives its summary. Returns the exit status.
  int finish(int complete) {
    if (complete < p_.cell_count) {
      const int sig = StopSignals::requested().load();
      err_ << "lysim: stopped by " << signal_name(sig) << ": " << complete << " of "
           << p_.cell_count << " cells are complete in the output files; to finish the run, "
           << "resume with --resume (lysim --resume" << folder_argument(o_.dir) << ")\n";
      return 128 + sig;
    }
    if (collector_) {
      // The journal says that every cell is complete before the maps are
      // written: a resume then only writes the maps.
      journal_->record(complete, &watch_);
      journal_.reset();
      map_values_.reset();
      if (const int status = write_run_maps(o_, p_, *files_, *collector_, err_)) return status;
    }
    journal_.reset();
    remove_journal(o_.dir);
    if (collector_) MapValuesFile::remove(o_.dir);
    if (o_.summary) {
      SummaryNotes notes;
      notes.warnings = checks_.warning_count;
      notes.numbers_repeat = checks_.numbers_repeat;
      err_ << summary_text(std::max(p_.cell_count, 0), watch_, progress_.seconds(), notes);
      if (const std::string u = files_->climate->usage(); !u.empty())
        err_ << "lysim: " << u << '\n';
    }
    return 0;
  }

  // ---- whatever the end ----

  // What the stages opened, closed before the lock goes: the map values,
  // the signal handlers, the outputs.
  void close() {
    map_values_.reset();
    signals_.reset();
    collector_.reset();
    files_.reset();
  }

  // The message of a run that ends on an error. A run that failed half way
  // (a full disk, a file removed) can go on where the journal says once the
  // cause is removed.
  void failed(const std::string& message) {
    progress_.clear();
    out_.flush();
    err_ << "lysim: " << message << '\n';
    if (journal_ && journal_->state().cells_complete > 0)
      err_ << "lysim: " << journal_->state().cells_complete << " of " << cells_total_
           << " cells are complete; once the cause is removed, resume with --resume\n";
  }

  const NumberRanges* chosen() const { return records_ ? &*records_ : nullptr; }

  const ProgramOptions& o_;
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  ProgressLine progress_;

  // Of the inputs.
  RunParameters p_;
  std::unique_ptr<RunFiles> files_;
  std::optional<JournalState> stopped_;  // the journal found in the folder
  std::optional<NumberRanges> records_;  // the records chosen for the run
  InputChecks checks_;
  std::optional<maps::MapCollector> collector_;  // a run with maps

  // Of the start.
  std::optional<StopSignals> signals_;
  JournalState start_;  // the journal's state the run begins from
  OutputEstimate estimate_;
  BalanceWatch watch_;
  std::unique_ptr<MapValuesFile> map_values_;  // a run with maps
  std::unique_ptr<RunJournal> journal_;        // kept while the run is under way
  int cells_total_ = 0;
};

}  // namespace

int run_program(const ProgramOptions& o, std::istream& in, std::ostream& out, std::ostream& err) {
  return ProgramRun(o, in, out, err).run();
}

int run_program(const std::string& dir, std::istream& in, std::ostream& out, std::ostream& err) {
  ProgramOptions o;
  o.dir = dir;
  return run_program(o, in, out, err);
}

}  // namespace lysim
