// A parameter ensemble from its request to its files.
#include "ensemble/ensemble.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <utility>

#include "base/errors.hpp"
#include "base/paths.hpp"
#include "cli/progress.hpp"
#include "ensemble/footprint.hpp"
#include "ensemble/members.hpp"
#include "ensemble/outputs.hpp"
#include "ensemble/samplers.hpp"
#include "ensemble/statistics.hpp"
#include "input/design_record.hpp"
#include "input/design_record_count.hpp"
#include "input/record_selection.hpp"
#include "input/run_parameter_file.hpp"
#include "maps/land_classes.hpp"
#include "maps/map_files.hpp"
#include "maps/map_grid.hpp"
#include "run/run_files.hpp"
#include "stats/output_files.hpp"
#include "stats/run_maps.hpp"

namespace lysim::ensemble {
namespace {

// The value `x` as a record holds it: the 32-bit number its ten columns
// read back as.
double held_value(double x) {
  // Narrows to float first, then formats and parses again, so that the number kept in the plan
  // includes the rounding of the record's text.
  const std::string text = design::real_field_text(static_cast<float>(x));
  return std::strtof(text.c_str(), nullptr);
}

// The members' numbers, drawn from the design's unit values.
std::vector<std::vector<double>> member_numbers(const std::vector<Parameter>& params,
                                                const UnitDesign& d) {
  // One row per member and one column per parameter, in the order of the table; check_cells relies
  // on this when it reads numbers[m][k].
  std::vector<std::vector<double>> numbers(static_cast<std::size_t>(d.members));
  for (int m = 0; m < d.members; ++m)
    for (std::size_t k = 0; k < params.size(); ++k) {
      const double x = params[k].quantile(d.at(m, static_cast<int>(k)));
      // Only a value that replaces a field is rounded to the record's text. A multiplier is not
      // itself written in a field, so it keeps its full precision.
      numbers[static_cast<std::size_t>(m)].push_back(params[k].kind == Kind::value ? held_value(x)
                                                                                   : x);
    }
  return numbers;
}

// The records chosen with --cells (N: the first N), or all.
struct Cells {
  // `count` is the number of cells to run in either case; without `chosen` they are the first
  // `count` records of the file.
  int count = 0;
  std::optional<NumberRanges> chosen;
};
// Reads three forms: empty or "all", a list of record numbers, and a plain count. A bare 17
// therefore means the first 17 records, not record 17. Every malformed text ends as an InputError
// that repeats the option.
Cells cells_of(const std::string& text, const std::string& design_path) {
  Cells c;
  // A comma or a dash marks a list, so "-5" goes to the list parser and not to the number branch.
  const bool list = text.find(',') != std::string::npos || text.find('-') != std::string::npos;
  if (text.empty() || text == "all") {
    c.count = count_design_records(design_path);
  } else if (list) {
    try {
      c.chosen = NumberRanges::parse(text, "record number");
    } catch (const std::invalid_argument& e) {
      // Rethrown as InputError so that the user sees which option was wrong, with the parser's own
      // reason behind it.
      throw InputError("--cells " + text + ": " + e.what());
    }
    c.count = static_cast<int>(c.chosen->count());
  } else {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // Text after the digits ("12x") or no digits at all leaves `end` on a character and is
    // refused. A number too big for long is clamped by strtol and falls to the upper bound, which
    // also keeps the cast to int below within range.
    if (*end != '\0' || n < 1 || n > 1'000'000'000)
      throw InputError("--cells " + text +
                       ": expected all, a number of cells, or records such as 1,17,200-210");
    c.count = static_cast<int>(n);
  }
  // Catches a file whose records were counted as none, which the branches above let through.
  if (c.count <= 0)
    throw InputError("the soil and design file '" + design_path + "' holds no record to run");
  return c;
}

// What the cells of the run are to the ensemble, from a first pass over
// their records: which parameters apply to each (its class), and whether
// every member's values are values its fields may take. All problems are
// thrown together.
void check_cells(const std::string& design_path, const Cells& cells,
                 const std::vector<Parameter>& params, const std::vector<std::int32_t>& classes,
                 const MemberPlan& plan) {
  // Problems of parameters are gathered over all cells and thrown at the end, whereas a record
  // that cannot be read ends the pass at once.
  ProblemList problems("the parameters do not fit the cells of " + design_path + ":");
  auto problem = [&](const std::string& m) { problems.add(m); };
  std::vector<int> applied(params.size(), 0);
  // The records come in the order of the run: the chosen ones, or the file from its start when the
  // pointer is null.
  const std::unique_ptr<layout::LineSource> design =
      open_design_records(design_path, cells.chosen ? &*cells.chosen : nullptr);
  for (int c = 1; c <= cells.count; ++c) {
    RecordText text = RecordText::read(*design);
    const DesignRecordRead r = read_design_record(text);
    if (!r.problems.empty()) throw InputError(r.problems.front());
    const std::string where = design->name() + ":" + std::to_string(r.first_line) + ": cell " +
                              std::to_string(r.record.cell_number);
    for (std::size_t k = 0; k < params.size(); ++k) {
      const Parameter& p = params[k];
      // A parameter without a land class applies to every cell. The lookup needs the class list to
      // be filled, which run_ensemble makes sure of before the call when a parameter names a
      // class.
      if (p.land_class && classes[static_cast<std::size_t>(c - 1)] != *p.land_class) continue;
      // Counted before the layer test, so that a parameter already reported for a missing layer is
      // not reported again as matching no cell.
      ++applied[k];
      // The `continue` inside matters: the code below would read the field at a layer this record
      // does not have.
      if (p.layer > r.record.layers) {
        problem(p.place + ": " + p.name + ": " + where + " has " + std::to_string(r.record.layers) +
                (r.record.layers == 1 ? " layer" : " layers"));
        continue;
      }
      // A value that replaces the field does not depend on what the cell holds, so only
      // multipliers are tested against each record, and only for fields whose error range is in
      // use.
      if (p.kind != Kind::multiplier || !p.field->error.used) continue;
      // The values of every member: the read value times the least and the
      // largest multiplier drawn.
      const float read = static_cast<float>(design::value(*p.field, r.record, p.layer));
      // The read value is the same for all members, so the products lie between those of the two
      // extreme multipliers and two tests stand for the whole ensemble. With a read value of 0.4
      // and multipliers from 0.8 to 1.3, the values tested are 0.32 and 0.52.
      double least = 0, largest = 0;
      for (int m = 0; m < plan.members(); ++m) {
        const double x = plan.numbers[static_cast<std::size_t>(m)][k];
        // The first member sets both extremes; the zeros they start from must not take part in the
        // comparison.
        if (m == 0 || x < least) least = x;
        if (m == 0 || x > largest) largest = x;
      }
      for (const double x : {least, largest}) {
        const float v = changed_value({p.field, p.layer, p.kind, x}, read);
        if (!p.field->error.range.contains(v))
          problem(p.place + ": " + p.name + " x " + stats::number_text(x) + " of " + where + " (" +
                  stats::number_text(read) + ") is " + stats::number_text(v) +
                  ", outside the field's range: expected " + design::allowed_text(p.field->error));
      }
    }
  }
  // Only a parameter with a land class can have a zero count here, since the others are counted in
  // each cell and cells_of refuses an empty run. That is why the message can read land_class
  // without testing it.
  for (std::size_t k = 0; k < params.size(); ++k)
    if (applied[k] == 0)
      problem(params[k].place + ": " + params[k].name + ": no cell of the run has land class " +
              std::to_string(*params[k].land_class));
  problems.throw_if_any();
}

// The machine's memory, in bytes (0: not knowable).
std::uint64_t physical_memory() {
  // sysconf answers -1 for a figure it cannot give, so both must be positive before they are cast
  // to unsigned and multiplied.
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGE_SIZE);
  return pages > 0 && page > 0
             ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page)
             : 0;
}

// The free bytes of the file system that `folder` is (or will be) made on,
// and the folder asked: the nearest that exists.
std::pair<std::string, std::uint64_t> free_space(const std::string& folder) {
  // Made absolute so that a relative name with no existing part still has parents to climb to.
  std::filesystem::path at = std::filesystem::absolute(folder);
  std::error_code ec;
  // Climbs until a folder exists. For /data/out/run1 with only /data present it stops at /data.
  // The last test ends the loop at the root, whose parent is itself.
  while (!std::filesystem::exists(at, ec) && at.has_parent_path() && at.parent_path() != at)
    at = at.parent_path();
  const std::filesystem::space_info s = std::filesystem::space(at, ec);
  // When the file system cannot be asked, the largest number stands for the free space, so the
  // missing answer does not count as a full disk.
  return {at.string(),
          ec ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(s.available)};
}

// The memory and the bytes of the ensemble against the machine's memory and
// the free space of the output folder: InputError before the first member.
void check_size(const EnsembleRequest& q, EnsembleShape shape) {
  // Memory is compared in every run, free space only when the request asks for it. Both messages
  // are joined, so the user learns of the two problems in one go.
  const EnsembleSize size = estimate_ensemble_size(shape);
  std::string problems = memory_problem(shape, size, physical_memory());
  if (q.space_check) {
    const auto [folder, free] = free_space(q.output);
    const std::string space = space_problem(shape, size, folder, free);
    if (!space.empty()) problems += (problems.empty() ? "" : "\n") + space;
  }
  if (!problems.empty()) throw InputError(problems);
}

// The members' values of the cells of --report, a row per member as the
// cells are done: cell_members.csv.
class CellMembersFile {
 public:
  // Creates the file and writes its header at once. The window column is present only with a
  // limit, by the same flag that add() tests, which keeps rows and header the same width.
  CellMembersFile(const std::string& dir, const ReportSelection& report, bool limit)
      : report_(report), limit_(limit) {
    std::string header = "cell,record,cell_number,member";
    for (const char* q : stats::kQuantityNames) header += std::string(",") + q + "_mean";
    if (limit_) header += ",window_mean_max";
    file_.emplace((std::filesystem::path(dir) / "cell_members.csv").string());
    file_->line(header);
  }
  // Appends one row per member, numbered from 1, for a cell the report wants, and does nothing for
  // other cells. Rows follow the order of the calls; `cell` is the place in the run, `record` the
  // number in the design file and `cell_number` what the record itself says.
  void add(const EnsembleCell& cell, const std::vector<MemberCell>& members) {
    if (!report_.wanted(cell.cell)) return;
    for (std::size_t m = 0; m < members.size(); ++m) {
      std::string row = std::to_string(cell.cell) + "," + std::to_string(cell.record) + "," +
                        std::to_string(cell.read.cell_number) + "," + std::to_string(m + 1);
      for (const float v : members[m].mean) row += "," + stats::number_text(v);
      if (limit_) row += "," + stats::number_text(members[m].window_max);
      file_->line(row);
    }
  }
  // Called on success only; when the run fails the object is destroyed without it.
  void close() { file_->close(); }

 private:
  // Held by reference, so the selection must outlive this object; run_ensemble passes the
  // request's own, which lasts for the whole call.
  const ReportSelection& report_;
  const bool limit_;
  std::optional<stats::OutputFile> file_;
};

}  // namespace

// Works in stages: check the request, draw the members' numbers, load and check the inputs,
// estimate the size, prepare the output folder, then let `executor` do the simulating. The
// executor pulls cells through `next` and hands finished ones to `done`, which feeds the
// statistics; the result files are written after it returns. The order puts whatever can refuse
// the request ahead of the members, so that a long run is not lost to a wrong option.
void run_ensemble(const EnsembleRequest& q, std::ostream& out, std::ostream& err,
                  const MemberExecutor& executor) {
  const auto start = std::chrono::steady_clock::now();
  // The options that can be judged alone are tested before any input file is opened.
  const std::optional<Limit> limit =
      q.limit.empty() ? std::nullopt : std::optional<Limit>(parse_limit(q.limit));
  if (q.sampler != "lhs" && q.sampler != "morris")
    throw InputError("--sampler " + q.sampler + ": expected lhs or morris");
  if (!q.crs.empty())
    if (const std::string problem = maps::coordinate_system_problem(q.crs); !problem.empty())
      throw InputError("--crs: " + problem);
  const ParameterTable table = read_parameters(q.parameters);
  const int k = static_cast<int>(table.parameters.size());

  // The members' places in the unit cube.
  std::optional<MorrisDesign> morris_design;
  UnitDesign unit;
  if (q.sampler == "lhs") {
    if (q.members < 2) throw InputError("--members " + std::to_string(q.members) + ": 2 or more");
    unit = latin_hypercube(q.members, k, q.seed);
  } else {
    if (q.levels < 2 || q.levels % 2 != 0)
      throw InputError("--levels " + std::to_string(q.levels) +
                       ": a Morris design takes an even number of levels, 2 or more (4 is usual)");
    const int per = k + 1;
    // With 3 parameters a trajectory has 4 members, so 10 members are refused (10 % 4 is 2) and
    // the message offers 8 or 12. With 4 members there is only one trajectory, and the offer is
    // again 8 or 12.
    if (q.members % per != 0 || q.members / per < 2)
      throw InputError("--members " + std::to_string(q.members) + ": a Morris design of " +
                       std::to_string(k) + (k == 1 ? " parameter" : " parameters") +
                       " runs trajectories of " + std::to_string(per) +
                       " members (the start and one step per parameter), "
                       "2 or more of them: " +
                       std::to_string(std::max(2, q.members / per) * per) + " or " +
                       std::to_string((std::max(2, q.members / per) + 1) * per) +
                       " members make whole trajectories");
    // The design is kept beside its points because the result files need it later through
    // info.morris.
    morris_design = morris(q.members / per, k, q.levels, q.seed);
    unit = morris_design->points;
  }

  // The run's inputs, read and checked once.
  std::ostream console(nullptr);  // the run parameter file's console lines are not shown
  RunParameters p = read_run_parameters(q.run_dir, console);
  // The stations of --climate, loaded and checked on the ensemble's threads.
  const StationChoice stations{
      q.climate, q.climate_cells, {}, q.climate_memory_mb << 20, std::max(q.threads, 1)};
  const std::unique_ptr<RunFiles> files =
      load_run_inputs(p, q.run_dir, q.climate.empty() ? nullptr : &stations, q.climate_change);
  // Has to follow the loading of the inputs, which is where the path of the design file comes
  // from.
  const Cells cells = cells_of(q.cells, files->design_path);
  // Replaces any cell count in the run parameters; everything below takes the number of cells from
  // here.
  p.cell_count = cells.count;
  p.collect_map_values = true;
  const NumberRanges* chosen = cells.chosen ? &*cells.chosen : nullptr;
  {
    // The climate check and the design file check both run even if the first fails, and their
    // errors are thrown as one message. Warnings are printed only when neither failed.
    std::string errors;
    std::vector<std::string> warnings;
    try {
      warnings = files->climate->check(p.year_count);
    } catch (const InputError& e) {
      errors = e.what();
    }
    try {
      const DesignFileCheck d = check_design_file(files->design_path, p.cell_count, chosen);
      warnings.insert(warnings.end(), d.warnings.begin(), d.warnings.end());
    } catch (const InputError& e) {
      errors += (errors.empty() ? "" : "\n") + std::string(e.what());
    }
    if (!errors.empty()) throw InputError(errors);
    if (!q.climate.empty())
      err << "lysim-ensemble: each cell has the weather of its station: "
          << files->climate->station_title() << ", assigned by " << q.climate_cells
          << " (the climate files of OUTPARAM.DAT are not read)\n";
    if (!q.climate_change.empty()) {
      if (files->climate->weather_change().empty())
        err << "lysim-ensemble: the climate change " << q.climate_change
            << " changes nothing (every factor 1, every offset 0): the weather is as read\n";
      else
        err << "lysim-ensemble: every member's daily weather is changed as it is read by the "
               "climate change "
            << files->climate->weather_change() << '\n';
    }
    for (const std::string& w : warnings) err << "lysim-ensemble: warning: " << w << '\n';
  }
  // Report cells are places in the run, not record numbers, so they can be checked only now that
  // the number of cells is known.
  if (q.report.last_listed() > p.cell_count)
    throw InputError("--report names cell " + std::to_string(q.report.last_listed()) +
                     ", but the ensemble has " + std::to_string(p.cell_count) +
                     (p.cell_count == 1 ? " cell" : " cells"));
  maps::LatticeLimit lattice;
  lattice.years = p.year_count;
  const maps::MapGrid grid = maps::read_map_grid(files->design_path, p.cell_count, lattice, chosen);
  const maps::LandClasses classes = maps::read_land_classes(files->design_path, grid, chosen);
  const bool by_class = std::any_of(table.parameters.begin(), table.parameters.end(),
                                    [](const Parameter& x) { return x.land_class.has_value(); });
  // Must come before check_cells, which indexes the class list for each parameter that names a
  // class.
  if (by_class && classes.classes.empty())
    throw InputError("the parameters table " + q.parameters +
                     " varies fields of land classes, but " +
                     (classes.problem.empty() ? "the soil and design file " + files->design_path +
                                                    " has no side file of land classes (" +
                                                    maps::land_classes_path(files->design_path) +
                                                    ", written by lysim-design)"
                                              : classes.problem));
  // Here no parameter needs the classes, so a problem with them costs only the zones and is a
  // warning.
  if (!classes.problem.empty()) err << "lysim-ensemble: warning: " << classes.problem << '\n';

  MemberPlan plan;
  // The plan points into `table`, which must stay in place and unchanged until the files are
  // written.
  plan.parameters = &table.parameters;
  plan.numbers = member_numbers(table.parameters, unit);
  if (limit) {
    plan.limit_quantity = limit->map_quantity;
    plan.window = limit->years;
    // A window longer than the run has no place to fit: 40 years are refused when the run reports
    // 30.
    if (limit->years > p.year_count)
      throw InputError("--limit " + q.limit + ": the run reports " + std::to_string(p.year_count) +
                       " years: a window of 1 to " + std::to_string(p.year_count) + " years fits");
  }
  check_cells(files->design_path, cells, table.parameters, classes.classes, plan);

  // The zones: the land classes, when the design file has them.
  std::vector<int> zone_codes;
  // A zone of -1 means the cell belongs to none, which holds for all cells when there are no land
  // classes.
  std::vector<int> zone(static_cast<std::size_t>(p.cell_count), -1);
  if (!classes.classes.empty()) {
    // The set sorts the codes and drops duplicates, so a cell's zone is the position of its code
    // in zone_codes. Classes 40, 10, 40, 20 give the codes 10, 20, 40 and the zones 2, 0, 2, 1.
    const std::set<int> codes(classes.classes.begin(), classes.classes.end());
    zone_codes.assign(codes.begin(), codes.end());
    for (std::size_t c = 0; c < zone.size(); ++c)
      zone[c] = static_cast<int>(
          std::lower_bound(zone_codes.begin(), zone_codes.end(), classes.classes[c]) -
          zone_codes.begin());
  }
  std::vector<std::string> zone_names;
  zone_names.reserve(zone_codes.size());
  for (int code : zone_codes) zone_names.push_back("class " + std::to_string(code));
  {
    // The estimate is made before EnsembleStatistics is constructed, so that a run that is too
    // large is refused before its storage is set up.
    EnsembleShape shape;
    shape.cells = p.cell_count;
    shape.members = plan.members();
    shape.parameters = k;
    shape.zones = static_cast<int>(zone_codes.size());
    shape.threads = std::max(q.threads, 1);
    shape.window = cells_under_way(shape.threads, q.processes);
    shape.places = grid.size();
    shape.limit = limit.has_value();
    shape.morris = morris_design.has_value();
    shape.report_cells = q.report.count(p.cell_count);
    check_size(q, shape);
  }
  EnsembleStatistics statistics(p.cell_count, plan.members(), zone, zone_names, limit);

  // Every member of every cell.
  EnsembleInfo info;
  info.cell_numbers.reserve(static_cast<std::size_t>(p.cell_count));
  const std::unique_ptr<layout::LineSource> design =
      open_design_records(files->design_path, chosen);
  // The number of cells handed out so far; it is also the place, from 1, of the cell read last.
  int place = 0;
  // Gives the next cell in run order and returns false after the last one. It advances one open
  // design file and appends to `info` without a lock, so calls must not overlap. The lists in
  // `info` end up in the same order as the cells.
  const NextCell next = [&](EnsembleCell& cell) {
    if (place == p.cell_count) return false;
    ++place;
    try {
      // The place is turned into a record number when records were chosen: with 1,17,200-210 place
      // 3 is record 200. Class 0 stands in when the file has no land classes.
      cell = read_ensemble_cell(
          *design, place, chosen ? chosen->at(place) : place, table.parameters,
          classes.classes.empty() ? 0 : classes.classes[static_cast<std::size_t>(place - 1)]);
    } catch (const InputError& e) {
      throw InputError(std::string(e.what()) +
                       "; the record passed the check before the members, so the soil and "
                       "design file was changed since");
    }
    info.records.push_back(cell.record);
    info.cell_numbers.push_back(cell.read.cell_number);
    return true;
  };
  // No file the ensemble writes is one it reads (a parameters table kept in
  // DIR as members.csv would be replaced by the members' table).
  {
    std::vector<std::pair<std::string, std::string>> inputs{
        {"the parameters table (--parameters)", q.parameters},
        {"the soil and design file", files->design_path},
        {"the land classes of the soil and design file",
         maps::land_classes_path(files->design_path)}};
    for (const ClimateFile& f : files->climate->files())
      inputs.emplace_back("the " + f.role, f.path);
    // An option left empty names no file and is not compared.
    for (const std::string& f : {q.climate, q.climate_cells, q.climate_change})
      if (!f.empty()) inputs.emplace_back("an input of the weather", f);
    for (const char* name : kEnsembleFileNames) {
      const std::string out_path = (std::filesystem::path(q.output) / name).string();
      for (const auto& [what, path] : inputs)
        if (same_file(out_path, path))
          throw InputError("--output " + q.output + ": the ensemble writes " + out_path +
                           ", which is " + what + " " + path +
                           ": writing it would destroy that file; name another output folder");
    }
  }
  // The output folder, found writable before the members run rather than
  // after them.
  std::error_code ec;
  // Has to be asked before make_folder, after which the folder exists either way; the answer
  // decides whether a failed run may remove it.
  const bool made = !std::filesystem::exists(q.output, ec);
  stats::make_folder(q.output);
  { stats::OutputFile probe((std::filesystem::path(q.output) / ".lysim-ensemble-probe").string()); }
  ProgressLine progress(err, q.progress);
  std::optional<CellMembersFile> cell_members;
  // Takes one finished cell with the results of its members. No lock is taken here, so the
  // executor has to deliver cells one at a time. The progress line uses the cell's place as the
  // number done, which fits cells that arrive in order.
  const CellDone done = [&](const EnsembleCell& cell, std::vector<MemberCell>& members) {
    statistics.add(cell.cell, members);
    if (cell_members) cell_members->add(cell, members);
    progress.update(cell.cell, p.cell_count);
  };
  try {
    // Opened inside the try block, so that a failure to create the file also cleans up the folder.
    if (q.report.count(p.cell_count) > 0)
      cell_members.emplace(q.output, q.report, limit.has_value());
    executor({p, *files->climate, files->design_path, plan, std::max(q.threads, 1), chosen}, next,
             done);
    // Closed inside the try block too: an error while finishing the file is treated like a failed
    // member.
    if (cell_members) cell_members->close();
  } catch (...) {
    // A member that fails leaves no folder it made (still empty: the file
    // of the cells' members goes with its temporary name).
    progress.clear();
    // The file must be gone before the folder is removed, because remove() deletes only an empty
    // folder. Its error code is ignored, so the exception that reaches the caller is the one that
    // stopped the run.
    cell_members.reset();
    if (made) std::filesystem::remove(q.output, ec);
    throw;
  }
  progress.clear();

  info.run_dir = q.run_dir;
  info.parameters_file = q.parameters;
  info.sampler = q.sampler;
  info.seed = q.seed;
  info.climate_change = files->climate->weather_change();
  info.crs = q.crs;
  // This and the next two fields are pointers to locals of this function, valid through the call
  // to write_ensemble_files.
  info.table = &table;
  info.plan = &plan;
  info.morris = morris_design ? &*morris_design : nullptr;
  info.grid = grid;
  info.land_classes = classes.classes;
  info.zone_codes = zone_codes;
  // The years are taken from the statistics, which is why this is filled in after the cells have
  // been added.
  info.years = {statistics.first_year(), statistics.last_year()};
  write_ensemble_files(q.output, info, statistics, out);
  // Counted from the top of the function, so reading and checking the inputs and writing the files
  // are included.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  err << "lysim-ensemble: " << plan.members() << " members x " << p.cell_count << " cells, "
      << lysim::duration_text(seconds) << " on ";
  if (q.processes > 1) err << q.processes << " processes of ";
  // The same floor of one thread as was passed to the executor, so a request for 0 threads is
  // reported as 1.
  err << std::max(q.threads, 1) << (q.threads > 1 ? " threads\n" : " thread\n");
}

}  // namespace lysim::ensemble
