#pragma once
// The grid run: every cell of the run in the order of the soil and design
// file, one after another or on several workers, the outputs in cell order.
#include <functional>
#include <iosfwd>

#include "driver/cell.hpp"
#include "run/run_files.hpp"
#include "state/run_parameters.hpp"

namespace lysim {

// The whole simulation after the console dialogue and the checks of the
// design file (the caller's: see run_program): every cell of the run in
// the order of the soil and design file. Each cell's console lines and file
// lines are gathered in its state and appended to `console` and the run
// files when the cell is done.
struct RunOptions {
  int threads = 1;                // cells simulated at once; 1: the plain serial run
  BalanceWatch* watch = nullptr;  // largest water budget error met, if wanted
  // Called on the calling thread after each cell's lines have been written,
  // with the cells done so far and the cells of the run.
  std::function<void(int cells_done, int cells_total)> progress;
  // Called on the calling thread after each cell's lines have been written,
  // before the progress callback, with the cell's number and its outputs.
  std::function<void(int cell, const CellOutput& out)> cell_written;
};

void run_grid(const RunParameters& p, RunFiles& files, std::ostream& console,
              const RunOptions& options = {});

}  // namespace lysim
