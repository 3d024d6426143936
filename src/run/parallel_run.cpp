// Cells in parallel with the bytes of the serial run: ordered record
// reading, per-worker states, and a bounded window of finished cells that
// wait for their turn to be written.
#include "run/parallel_run.hpp"

#include "input/record_lines.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "base/errors.hpp"

namespace lysim {

namespace {

// A cell done by a worker, waiting to be written.
struct FinishedCell {
  bool ready = false;
  CellOutput out;
  BalanceWatch watch;
  std::exception_ptr error;
};

class ParallelRun {
 public:
  ParallelRun(const RunParameters& p, const ClimateSource& climate, OrderedWriter& writer,
              const RunOptions& options, layout::LineSource& design)
      : p_(p),
        climate_(climate),
        writer_(writer),
        options_(options),
        design_(design),
        total_(p.cell_count),
        workers_(std::max(1, std::min(options.threads, p.cell_count))),
        window_(2 * workers_ + 2),
        next_cell_(writer.written() + 1),
        written_(writer.written()),
        slots_(static_cast<std::size_t>(window_)) {}

  void run() {
    // The states first: a state that cannot be had fails the run before any
    // cell is started.
    std::vector<std::unique_ptr<SimulationState>> states;
    for (int w = 0; w < workers_; ++w) {
      states.push_back(std::make_unique<SimulationState>());  // large: not on the stack
      states.back()->run = &p_;
    }

    std::vector<std::thread> threads;
    // Whatever ends the run (done, a failed cell, a failed write), no
    // further cell is started and every worker is joined before leaving.
    struct Joiner {
      ParallelRun& r;
      std::vector<std::thread>& t;
      ~Joiner() {
        {
          std::lock_guard<std::mutex> lk(r.m_);
          r.stop_ = true;
        }
        r.room_.notify_all();
        for (auto& x : t)
          if (x.joinable()) x.join();
      }
    } joiner{*this, threads};
    for (int w = 0; w < workers_; ++w)
      threads.emplace_back([this, s = states[static_cast<std::size_t>(w)].get()] { work(*s); });

    for (int cell = written_ + 1; cell <= total_; ++cell) {
      FinishedCell f;
      {
        std::unique_lock<std::mutex> lk(m_);
        FinishedCell& slot = slot_of(cell);
        // A stop is asked from outside (a signal) without a notification:
        // looked at every 50 ms. Once no worker took this cell, none will.
        bool stopped = false;
        while (!done_.wait_for(lk, std::chrono::milliseconds(50), [&] {
          stopped = !slot.ready && next_cell_ <= cell && options_.stop_requested();
          return slot.ready || stopped;
        })) {
        }
        if (stopped) break;
        f = std::move(slot);
        slot = FinishedCell{};
      }
      if (f.error) std::rethrow_exception(f.error);
      writer_.write(cell, f.out, f.watch);
      {
        std::lock_guard<std::mutex> lk(m_);
        written_ = cell;
        spare_.push_back(std::move(f.out));  // emptied, its capacity kept for a later cell
      }
      room_.notify_all();
    }
  }

 private:
  FinishedCell& slot_of(int cell) { return slots_[static_cast<std::size_t>((cell - 1) % window_)]; }

  // A worker: takes the next cell and its record in file order, simulates it
  // on its own state and leaves it in the window.
  void work(SimulationState& s) {
    for (;;) {
      int cell = 0;
      RecordLines record;
      std::exception_ptr error;
      {
        std::unique_lock<std::mutex> lk(m_);
        room_.wait(lk, [&] {
          return stop_ || options_.stop_requested() || next_cell_ > total_ ||
                 next_cell_ - 1 - written_ < window_;
        });
        if (stop_ || options_.stop_requested() || next_cell_ > total_) return;
        cell = next_cell_++;
        try {
          record = read_record_lines(design_);
        } catch (...) {
          error = std::current_exception();
        }
        if (!spare_.empty()) {
          s.out = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      BalanceWatch watch;
      if (!error) {
        try {
          const int number = options_.record_of(cell);
          const auto weather = climate_.weather({cell, number});
          simulate_numbered_cell(s, cell, *weather, record, options_.watch ? &watch : nullptr,
                                 options_.report_wanted(cell), number);
        } catch (...) {
          error = std::current_exception();
        }
      }
      {
        std::lock_guard<std::mutex> lk(m_);
        FinishedCell& slot = slot_of(cell);
        slot.out = std::move(s.out);
        slot.watch = watch;
        slot.error = error;
        slot.ready = true;
        if (error) stop_ = true;  // the cells before it are running or done already
      }
      s.out.clear();
      done_.notify_one();
    }
  }

  const RunParameters& p_;
  const ClimateSource& climate_;
  OrderedWriter& writer_;
  const RunOptions& options_;
  layout::LineSource& design_;  // read by one worker at a time, under m_
  const int total_;
  const int workers_;
  const int window_;  // cells read and not yet written, at most

  std::mutex m_;
  std::condition_variable room_;     // workers wait for room in the window
  std::condition_variable done_;     // the calling thread waits for the next cell
  int next_cell_;                    // next cell to start
  int written_;                      // cells written so far
  bool stop_ = false;                // start no further cell
  std::vector<FinishedCell> slots_;  // cell c waits in slots_[(c - 1) % window_]
  std::vector<CellOutput> spare_;    // written cells' sinks, emptied, for reuse
};

}  // namespace

void run_cells_in_parallel(const RunParameters& p, const ClimateSource& climate,
                           OrderedWriter& writer, const RunOptions& options,
                           layout::LineSource& design) {
  if (p.cell_count <= 0) return;
  ParallelRun(p, climate, writer, options, design).run();
}

}  // namespace lysim
