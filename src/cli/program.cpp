#include "cli/program.hpp"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>

#include "cli/progress.hpp"
#include "input/design_checks.hpp"
#include "input/input.hpp"
#include "maps/maps.hpp"
#include "run/run_files.hpp"
#include "run/run_grid.hpp"
#include "state/errors.hpp"

namespace lysim {
namespace {

constexpr const char* kConsoleFailed = "standard output: writing the console lines failed";

#ifndef LYSIM_VERSION
#define LYSIM_VERSION "unknown"
#endif

// The climate station: the title line of the precipitation file (the third
// line of its header), without its trailing blanks.
std::string station_title(const RunFiles& files) {
  if (files.climate.precip.line_count() < 3) return {};
  std::string t(files.climate.precip.line(3));
  while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  return t;
}

// Writes the maps of the run and says where they are, on `err` (the
// console lines of the run stay as they are).
void write_run_maps(const ProgramOptions& o, const RunParameters& p, const RunFiles& files,
                    const maps::MapCollector& collector, std::ostream& err) {
  maps::MapInfo info;
  info.crs = o.crs;
  info.station = station_title(files);
  info.average_skip_years = p.average_skip_years;
  info.series_year = p.series_year;
  info.source = std::string("lysim ") + LYSIM_VERSION;
  const std::string dir =
      o.maps_dir.empty() ? (std::filesystem::path(o.dir) / "maps").string() : o.maps_dir;
  const maps::MapFiles f = maps::write_maps(dir, collector, info);
  err << "maps: " << f.netcdf << ", " << f.geotiffs.size() << " GeoTIFFs and " << f.png << '\n';
  if (o.crs.empty())
    err << "maps: no --crs given: the grids carry no coordinate system (x and y are the cells' "
           "coordinates as in the design file)\n";
}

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

    // The maps' grid is checked before the run as well: every cell on one
    // 250 m lattice, one record per place.
    std::optional<maps::MapCollector> collector;
    if (o.maps && p.cell_count > 0) {
      collector.emplace(maps::read_map_grid(files->design_path, p.cell_count));
      p.collect_map_values = true;
    }

    BalanceWatch watch;
    RunOptions run;
    run.threads = o.threads;
    run.watch = &watch;
    if (collector)
      run.cell_written = [&](int cell, const CellOutput& done) { collector->add(cell, done.maps); };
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
    if (collector) write_run_maps(o, p, *files, *collector, err);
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
