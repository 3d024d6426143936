// Finished cells to the console and the run files, in cell order.
#include "run/ordered_writer.hpp"

#include "run/journal.hpp"

#include <ostream>
#include <stdexcept>
#include <string>

namespace lysim {

// Both references are kept, not copied, so `files`, `console` and `options` must outlive the
// writer.
OrderedWriter::OrderedWriter(RunFiles& files, std::ostream& console, const RunOptions& options,
                             int total, int cells_before)
    : files_(files), console_(console), options_(options), total_(total), written_(cells_before) {}

void OrderedWriter::write(int cell, CellOutput& out, const BalanceWatch& watch) {
  if (cell != written_ + 1)
    throw std::logic_error("cell " + std::to_string(cell) + " reached the writer after cell " +
                           std::to_string(written_));
  console_ << out.console;
  // The hashes of the outputs go with their bytes (fixed order), for the
  // journal.
  files_.report << out.report;
  files_.written[0].add(out.report);
  files_.annual << out.annual;
  files_.written[1].add(out.annual);
  for (int c = 1; c <= kSeriesComponents; ++c) {
    files_.series[c - 1] << out.series[c];
    files_.written[static_cast<std::size_t>(c) + 1].add(out.series[c]);
  }
  console_.flush();  // the running cell number is the run's progress
  written_ = cell;
  if (options_.watch) merge_balance_watch(*options_.watch, watch);
  if (options_.cell_written) options_.cell_written(cell, out);
  out.clear();
  if (options_.journal) options_.journal->cell_written(written_, options_.watch);
  if (options_.progress) options_.progress(cell, total_);
}

void OrderedWriter::finish() {
  // Skipped after a complete run, where written_ equals total_.
  if (options_.journal && written_ < total_) options_.journal->record(written_, options_.watch);
  files_.report.flush();
  files_.annual.flush();
  for (auto& f : files_.series) f.flush();
}

}  // namespace lysim
