#pragma once
// The workers of a process: each simulates whole cells, handed to the pool
// with their records, on a state of its own, and gives each finished cell to
// a callback on its own thread. The threaded run and every process of an MPI
// run use it; they differ only in where the cells come from and where the
// finished ones go. Only the pool knows about the workers' threads: the
// cell's simulation itself takes no lock.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "driver/cell.hpp"
#include "input/climate_source.hpp"
#include "input/record_lines.hpp"
#include "input/record_selection.hpp"
#include "output/cell_output.hpp"
#include "run/report_selection.hpp"
#include "state/run_parameters.hpp"
#include "state/simulation_state.hpp"

namespace lysim {

// What each cell of a run is told besides its record.
struct CellChoices {
  bool watch = false;                       // keep the cell's water budget watch
  const ReportSelection* report = nullptr;  // the cells that write the detailed report; null: all
  const NumberRanges* records = nullptr;    // the records that are the cells; null: the first
  bool report_wanted(int cell) const { return report == nullptr || report->wanted(cell); }
  // The number in the design file of the record of cell `cell`.
  int record_of(int cell) const { return records == nullptr ? cell : records->at(cell); }
};

// Cell `cell` of the run on `s` (whose s.run is set), from its record
// `record`, with the weather `climate` gives it; its outputs are appended
// to `out`, its water budget left in `watch` when watched.
void simulate_run_cell(SimulationState& s, const ClimateSource& climate, int cell,
                       layout::LineSource& record, const CellChoices& choices, CellOutput& out,
                       BalanceWatch& watch);

class CellPool {
 public:
  // A finished cell, on the worker's thread: its outputs (`done` takes
  // them, by swapping in emptied sinks; the pool empties what is left
  // after), its watch, and the exception it ended with, if any.
  using Done = std::function<void(int cell, CellOutput& out, const BalanceWatch& watch,
                                  const std::exception_ptr& error)>;
  // The same with the tag the cell was handed with (add), for work of which
  // a cell is a part (the members of an ensemble run the same cell).
  using TaggedDone =
      std::function<void(int cell, int tag, CellOutput& out, const BalanceWatch& watch,
                         const std::exception_ptr& error)>;

  // `threads` workers, their states made first (a state that cannot be had
  // fails before any cell). `changed`, if given, is called on a worker's
  // thread whenever it takes a cell from the queue and after each `done`.
  // Once `stop_flag` (if given) is set, no worker starts a further cell: the
  // cells handed and not started stay in the queue for drop() to name.
  // `p`, `climate`, `stop_flag` and what `choices` points to are kept by the
  // caller.
  CellPool(const RunParameters& p, const ClimateSource& climate, int threads, CellChoices choices,
           Done done, std::function<void()> changed = {}, const std::atomic<int>* stop = nullptr);
  CellPool(const RunParameters& p, const ClimateSource& climate, int threads, CellChoices choices,
           TaggedDone done, std::function<void()> changed = {},
           const std::atomic<int>* stop = nullptr);
  ~CellPool();  // stop()
  CellPool(const CellPool&) = delete;
  CellPool& operator=(const CellPool&) = delete;

  // Hands cell `cell` to the workers, from `record`, with a tag given back
  // to a TaggedDone; cells are started in the order handed.
  void add(int cell, RecordLines record, int tag = 0);
  // Cells handed to the pool and not started.
  int queued();
  // Drops the cells not started; the workers end after their running cell.
  // Returns the first cell dropped, or 0 when every cell handed was started.
  int drop();
  // Drops the cells not started and waits for the running ones to end.
  void stop();

 private:
  struct Task {
    int cell = 0;
    RecordLines record;
    int tag = 0;
  };
  // A worker's own state and sinks.
  struct Worker {
    std::unique_ptr<SimulationState> state = std::make_unique<SimulationState>();  // large
    CellOutput out;
  };
  void work(Worker& w);

  const ClimateSource& climate_;
  const CellChoices choices_;
  const TaggedDone done_;
  const std::function<void()> changed_;
  const std::atomic<int>* const stop_asked_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::thread> threads_;
  std::mutex m_;
  std::condition_variable more_;
  std::deque<Task> queue_;
  bool stop_ = false;
};

}  // namespace lysim
