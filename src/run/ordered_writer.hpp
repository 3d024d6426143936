#pragma once
// The one place where finished cells reach the console and the run files:
// strictly in cell order, whatever ran them (the serial loop, workers on
// threads, other processes). After each cell it merges the cell's water
// budget watch, calls the progress callback and the per-cell hook.
#include <iosfwd>

#include "driver/cell.hpp"
#include "run/run_files.hpp"
#include "run/run_grid.hpp"

namespace lysim {

class OrderedWriter {
 public:
  // Writes cells cells_before + 1 to `total` (cells_before: cells already in
  // the files when the run begins).
  OrderedWriter(RunFiles& files, std::ostream& console, const RunOptions& options, int total,
                int cells_before = 0);

  // Appends cell `cell` (which must be written() + 1) to the console and the
  // run files, merges its watch into the run's, then calls the per-cell hook
  // and the progress callback. The cell's sinks are emptied, their capacity
  // kept for a later cell.
  void write(int cell, CellOutput& out, const BalanceWatch& watch);

  // The end of the run, complete or stopped: the output files are flushed;
  // when cells are left (a stop), the journal is brought up to date.
  void finish();

  // Cells in the files so far (those before the run included).
  int written() const { return written_; }
  int total() const { return total_; }

 private:
  RunFiles& files_;
  std::ostream& console_;
  const RunOptions& options_;
  const int total_;
  int written_;
};

}  // namespace lysim
