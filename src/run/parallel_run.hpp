#pragma once
// Cells in parallel. The calling thread reads the records in file order and
// hands them to a pool of workers (run/cell_pool.hpp), each of which
// simulates whole cells with its own state; the finished cells' lines are
// written strictly in cell order by the calling thread, so the console and
// every output file are the same bytes whatever the number of workers.
#include <iosfwd>

#include "layout/layout.hpp"
#include "run/ordered_writer.hpp"
#include "run/run_files.hpp"
#include "run/run_grid.hpp"

namespace lysim {

// Cells 1 to p.cell_count of `design` on options.threads workers (at least
// 2). At most 2 x workers + 2 cells are read and not yet written at any
// time. A cell that fails (bad input or any other error) stops the run: no
// further cell is started, the cells before it are written, and its error is
// rethrown here.
// The finished cells go to `writer` in cell order, on the calling thread.
void run_cells_in_parallel(const RunParameters& p, const ClimateSource& climate,
                           OrderedWriter& writer, const RunOptions& options,
                           layout::LineSource& design);

}  // namespace lysim
