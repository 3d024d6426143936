#pragma once
// Cells in parallel. Each worker simulates whole cells with its own state;
// the records are read in file order by one reader at a time, and the
// finished cells' lines are written strictly in cell order by the calling
// thread, so the console and every output file are the same bytes whatever
// the number of workers. Only the run loop knows about threads: the cell's
// simulation itself takes no lock.
#include <iosfwd>
#include <string>
#include <vector>

#include "driver/run_files.hpp"
#include "driver/run_grid.hpp"
#include "layout/layout.hpp"

namespace lysim {

// The lines of one soil and design record, read ahead of its cell from the
// design file, served with the file's name and line numbers so that a bad
// field is reported exactly as when the cell reads the file itself.
class RecordLines final : public layout::LineSource {
 public:
  RecordLines() = default;
  std::string_view next(std::string_view what = {}) override;
  bool at_end() override { return next_ >= lines_.size(); }
  int line_number() const override { return before_ + static_cast<int>(next_); }
  const std::string& name() const override { return name_; }

 private:
  friend RecordLines read_record_lines(layout::LineSource& design);
  std::string name_;
  int before_ = 0;                  // number of the file's line before the record
  std::vector<std::string> lines_;  // the record's lines, without line endings
  std::size_t next_ = 0;            // index of the next line served
  bool file_ended_ = false;         // the file ended before the record did
};

// Takes the next record's lines from `design`: the first line and as many
// continuation lines as its layer count (columns 111-120) asks for, six
// layer groups a line; a layer count outside 1 to 20 or unreadable gives the
// first line only, as reading the record does. Never throws for bad input:
// the cell's own reading raises the error when it meets it.
RecordLines read_record_lines(layout::LineSource& design);

// One numbered cell as the run shows it: its "maille" console line, the
// cell, and the blank line after it, all in s.out.
void simulate_numbered_cell(SimulationState& s, int cell, layout::LineSource& design,
                            BalanceWatch* watch);

// Adds a cell's watch to the run's, as if the cell's years had been recorded
// in the run's watch after those of the cells before it.
void merge_balance_watch(BalanceWatch& run, const BalanceWatch& cell);

// Cells 1 to p.cell_count of `design` on options.threads workers (at least
// 2). At most 2 x workers + 2 cells are read and not yet written at any
// time. A cell that fails (bad input or any other error) stops the run: no
// further cell is started, the cells before it are written, and its error is
// rethrown here.
void run_cells_in_parallel(const RunParameters& p, RunFiles& files, std::ostream& console,
                           const RunOptions& options, layout::LineSource& design);

}  // namespace lysim
