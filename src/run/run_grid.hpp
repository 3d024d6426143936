#pragma once
// The grid run: every cell of the run in the order of the soil and design
// file, one after another or on several workers, the outputs in cell order.
#include <atomic>
#include <functional>
#include <iosfwd>

#include "driver/cell.hpp"
#include "input/record_selection.hpp"
#include "run/cell_pool.hpp"
#include "run/report_selection.hpp"
#include "run/run_files.hpp"
#include "state/run_parameters.hpp"

namespace lysim {

class RunJournal;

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
  // Cells already complete in the output files (a resumed run): the run
  // goes on from the next cell. Progress and watch count them.
  int cells_before = 0;
  // Set (non-zero) to stop: no further cell is started, the cells under way
  // are finished and written in order.
  const std::atomic<int>* stop = nullptr;
  // Brought up to date after each batch of cells written and at a stop.
  RunJournal* journal = nullptr;
  // The cells that write the detailed report; null: all.
  const ReportSelection* report = nullptr;
  // The records of the design file that are the cells of the run, in file
  // order (cell c is the c-th record chosen); null: the first records.
  const NumberRanges* records = nullptr;

  bool stop_requested() const { return stop != nullptr && stop->load() != 0; }
  // What each cell is told besides its record.
  CellChoices cells() const { return {watch != nullptr, report, records}; }
};

// Returns the number of cells complete in the files: all of them, or fewer
// when a stop was requested.
int run_grid(const RunParameters& p, RunFiles& files, std::ostream& console,
             const RunOptions& options = {});

}  // namespace lysim
