// Cells in parallel with the bytes of the serial run: records read in file
// order by the calling thread and handed to the workers of a pool, and a
// bounded window of finished cells that wait for their turn to be written.
#include "run/parallel_run.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include "input/record_lines.hpp"
#include "run/cell_pool.hpp"

namespace lysim {

namespace {

class ThreadedRun {
 public:
  ThreadedRun(const RunParameters& p, const ClimateSource& climate, OrderedWriter& writer,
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
        slots_(static_cast<std::size_t>(window_)) {}

  void run() {
    CellPool pool(
        p_, climate_, workers_, options_.cells(),
        [this](int cell, CellOutput& out, const BalanceWatch& w, const std::exception_ptr& e) {
          done(cell, out, w, e);
        },
        {}, options_.stop);
    pool_ = &pool;
    int not_started = total_ + 1;  // after a stop: the first cell no worker took
    for (int cell = writer_.written() + 1; cell < not_started; ++cell) {
      hand_out(pool, cell);
      {
        std::unique_lock<std::mutex> lk(m_);
        Slot& slot = slot_of(cell);
        // A stop is asked from outside (a signal) without a notification:
        // looked at before each cell and every 50 ms while waiting. No
        // worker starts a cell after it; those under way are finished and
        // written.
        auto stopped = [&] {
          if (not_started > total_ && options_.stop_requested()) {
            lk.unlock();
            const int first = pool.drop();
            lk.lock();
            not_started = first > 0 ? first : next_cell_;
          }
          return cell >= not_started;
        };
        while (!slot.ready && !stopped())
          ready_.wait_for(lk, std::chrono::milliseconds(50), [&] { return slot.ready; });
        if (!slot.ready) break;
        std::swap(slot.cell, writing_);  // the slot keeps the emptied sinks
        slot.ready = false;
      }
      if (writing_.error) std::rethrow_exception(writing_.error);
      writer_.write(cell, writing_.out, writing_.watch);
    }
  }

 private:
  // A cell done by a worker (or whose record could not be read), waiting to
  // be written.
  struct Finished {
    CellOutput out;
    BalanceWatch watch;
    std::exception_ptr error;
  };
  struct Slot {
    bool ready = false;
    Finished cell;
  };
  Slot& slot_of(int cell) { return slots_[static_cast<std::size_t>((cell - 1) % window_)]; }

  // Reads the records of the cells after `writing` up to the window and
  // hands them to the workers, unless a stop was asked or a cell failed.
  void hand_out(CellPool& pool, int writing) {
    while (next_cell_ <= total_ && next_cell_ - writing < window_ && !failed_ &&
           !options_.stop_requested()) {
      const int cell = next_cell_++;
      RecordLines record;
      try {
        record = read_record_lines(design_);
      } catch (...) {
        // Its error is the run's at its turn; no further cell is started.
        failed_ = true;
        std::lock_guard<std::mutex> lk(m_);
        Slot& slot = slot_of(cell);
        slot.cell.error = std::current_exception();
        slot.ready = true;
        return;
      }
      pool.add(cell, std::move(record));
    }
  }

  // A cell finished by a worker (on the worker's thread). A cell that
  // failed stops the run: no further cell is started (those before it are
  // running or done already) and its error is the run's at its turn.
  void done(int cell, CellOutput& out, const BalanceWatch& w, const std::exception_ptr& e) {
    if (e) {
      failed_ = true;
      pool_->drop();
    }
    {
      std::lock_guard<std::mutex> lk(m_);
      Slot& slot = slot_of(cell);
      std::swap(slot.cell.out, out);  // the slot's emptied sinks go back to the worker
      slot.cell.watch = w;
      slot.cell.error = e;
      slot.ready = true;
    }
    ready_.notify_one();
  }

  const RunParameters& p_;
  const ClimateSource& climate_;
  OrderedWriter& writer_;
  const RunOptions& options_;
  layout::LineSource& design_;  // read by the calling thread only
  const int total_;
  const int workers_;
  const int window_;                  // cells read and not yet written, at most
  int next_cell_;                     // next cell to read and hand out
  std::atomic<bool> failed_ = false;  // a cell failed: no further cell is handed out
  CellPool* pool_ = nullptr;          // the workers, while the run is under way
  Finished writing_;                  // the cell being written

  std::mutex m_;
  std::condition_variable ready_;  // the calling thread waits for the next cell
  std::vector<Slot> slots_;        // cell c waits in slots_[(c - 1) % window_]
};

}  // namespace

void run_cells_in_parallel(const RunParameters& p, const ClimateSource& climate,
                           OrderedWriter& writer, const RunOptions& options,
                           layout::LineSource& design) {
  if (p.cell_count <= 0) return;
  ThreadedRun(p, climate, writer, options, design).run();
}

}  // namespace lysim
