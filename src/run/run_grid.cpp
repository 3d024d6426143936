// The grid run, serial or on several workers.
#include "run/run_grid.hpp"

#include <memory>
#include <ostream>

#include "driver/cell.hpp"
#include "layout/layout.hpp"
#include "run/parallel_run.hpp"

namespace lysim {

void flush_cell_output(CellOutput& out, RunFiles& files, std::ostream& console) {
  console << out.console;
  files.report << out.report;
  files.annual << out.annual;
  for (int c = 1; c <= kSeriesComponents; ++c) files.series[c - 1] << out.series[c];
  out.clear();
}

void run_grid(const RunParameters& p, RunFiles& files, std::ostream& console,
              const RunOptions& options) {
  layout::FileLines design(files.design_path, "soil and design file");
  if (options.threads > 1) {
    // Workers with states of their own; the lines written are the same bytes.
    run_cells_in_parallel(p, files, console, options, design);
  } else {
    // One state for the whole run: each cell rebuilds or clears what it uses,
    // and what lies beyond its layers and segments is never read.
    auto state = std::make_unique<SimulationState>();  // large tables: not on the stack
    SimulationState& s = *state;
    s.run = &p;
    s.climate_data = &files.climate;
    for (int cell = 1; cell <= p.cell_count; ++cell) {
      simulate_numbered_cell(s, cell, design, options.watch);
      if (options.cell_written) options.cell_written(s.out);
      flush_cell_output(s.out, files, console);
      console.flush();  // the running cell number is the run's progress
      if (options.progress) options.progress(cell, p.cell_count);
    }
  }

  files.report.flush();
  files.annual.flush();
  for (auto& f : files.series) f.flush();
}

}  // namespace lysim
