// The grid run, serial or on several workers.
#include "run/run_grid.hpp"

#include <memory>
#include <ostream>

#include "driver/cell.hpp"
#include "input/record_lines.hpp"
#include "layout/layout.hpp"
#include "run/ordered_writer.hpp"
#include "run/parallel_run.hpp"

namespace lysim {

int run_grid(const RunParameters& p, RunFiles& files, std::ostream& console,
             const RunOptions& options) {
  const std::unique_ptr<layout::LineSource> file =
      open_design_records(files.design_path, options.records);
  layout::LineSource& design = *file;
  // A resumed run: the records of the cells complete are passed over.
  for (int cell = 1; cell <= options.cells_before && cell <= p.cell_count; ++cell)
    read_record_lines(design);
  OrderedWriter writer(files, console, options, p.cell_count, options.cells_before);
  if (options.threads > 1) {
    // Workers with states of their own; the lines written are the same bytes.
    run_cells_in_parallel(p, *files.climate, writer, options, design);
  } else {
    // One state for the whole run: each cell rebuilds or clears what it uses,
    // and what lies beyond its layers and segments is never read.
    auto state = std::make_unique<SimulationState>();  // large tables: not on the stack
    SimulationState& s = *state;
    s.run = &p;
    const CellChoices choices = options.cells();
    CellOutput out;
    for (int cell = writer.written() + 1; cell <= p.cell_count; ++cell) {
      if (options.stop_requested()) break;
      BalanceWatch watch;
      simulate_run_cell(s, *files.climate, cell, design, choices, out, watch);
      writer.write(cell, out, watch);
    }
  }
  writer.finish();
  return writer.written();
}

}  // namespace lysim
