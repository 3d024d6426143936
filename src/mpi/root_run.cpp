// Process 0's part of an MPI run: hand-out, gathering, ordered writing.
#include "mpi/root_run.hpp"

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "mpi/mail.hpp"
#include "mpi/run_start.hpp"
#include "run/cell_pool.hpp"
#include "run/ordered_writer.hpp"
#include "run/record_index.hpp"
#include "run/transfer.hpp"

namespace lysim::mpi {
namespace {

class RootRun {
 public:
  RootRun(MPI_Comm comm, bool simulate, const RunParameters& p, RunFiles& files,
          std::ostream& console, const RunOptions& options)
      : mail_(comm),
        simulate_(simulate),
        p_(p),
        files_(files),
        options_(options),
        writer_(files, console, options, std::max(p.cell_count, 0), options.cells_before),
        total_(std::max(p.cell_count, 0)),
        threads_(std::max(1, options.threads)) {
    MPI_Comm_size(comm, &processes_);
    // A batch is a cell for every worker of a process; a process asks for
    // the next batch while it still has work, so it holds at most a running
    // and two waiting batches. The window leaves room for all of them and as
    // much again, for cells that finish out of order.
    batch_ = threads_;
    written_ = std::min(std::max(options.cells_before, 0), total_);
    next_cell_ = written_ + 1;
    window_ = std::max(4 * batch_ * processes_, 16);
    slots_.resize(static_cast<std::size_t>(window_));
  }

  ~RootRun() { finish(); }

  // Returns the cells complete in the files.
  int run() {
    start_others();
    try {
      loop();
      // Files flushed and, after a stop, the journal brought up to date
      // before the other processes are waited for.
      writer_.finish();
    } catch (...) {
      finish();
      throw;
    }
    finish();
    return written_;
  }

 private:
  struct Slot {
    bool ready = false;
    CellResult r;
  };
  Slot& slot_of(int cell) { return slots_[static_cast<std::size_t>((cell - 1) % window_)]; }

  void start_others() {
    RunStart start;
    start.p = p_;
    start.climate = files_.climate->description();
    start.design_path = files_.design_path;
    start.threads = threads_;
    start.watch = options_.watch != nullptr;
    if (options_.report != nullptr) start.report = options_.report->text();
    if (options_.records != nullptr) start.records = options_.records->text();
    const std::string b = start.bytes();
    for (int r = 1; r < processes_; ++r) mail_.send(r, kStart, b);
    started_ = true;
  }

  void loop() {
    index_ = std::make_unique<RecordIndex>(files_.design_path, options_.records);
    if (simulate_ && total_ > 0)
      pool_ = std::make_unique<CellPool>(
          p_, *files_.climate, threads_, options_.cells(),
          [this](int cell, CellOutput& out, const BalanceWatch& w, const std::exception_ptr& e) {
            local_done(cell, out, w, e);
          },
          [this] { wake_.raise(); });
    Message m;
    Backoff backoff;
    while (written_ < total_) {
      if (options_.stop_requested()) {
        // A signal: no further cell is handed out; the cells finished in
        // order are written, those under way are left to a resumed run.
        {
          std::lock_guard<std::mutex> lk(m_);
          stop_handing_out_ = true;
        }
        write_ready();
        break;
      }
      bool busy = false;
      while (mail_.receive(MPI_ANY_SOURCE, m)) {
        handle(m);
        busy = true;
      }
      if (busy) backoff.reset();  // more may follow soon
      busy |= hand_out();
      busy |= write_ready();
      if (!busy) wake_.wait(backoff.next(mail_.all_sent() ? kRootLongest : kAnswerDue));
    }
  }

  // A cell finished by a worker of this process (on the worker's thread).
  void local_done(int cell, CellOutput& out, const BalanceWatch& w, const std::exception_ptr& e) {
    {
      std::lock_guard<std::mutex> lk(m_);
      Slot& slot = slot_of(cell);
      slot.r.cell = cell;
      if (e) {
        std::tie(slot.r.failure, slot.r.error) = failure_of(e);
        stop_handing_out_ = true;  // the cells before it are running or done
      } else {
        slot.r.failure = CellResult::Failure::none;
        std::swap(slot.r.out, out);  // the slot's emptied sinks go back to the worker
        slot.r.watch = w;
      }
      slot.ready = true;
    }
  }

  void handle(Message& m) {
    std::string_view b = m.bytes;
    switch (m.tag) {
      case kRequest:
        waiting_.push_back(m.source);
        return;
      case kResult: {
        unpack_cell_result(b, received_);
        const int cell = received_.cell;
        if (cell <= written_ || cell >= next_cell_)
          throw std::runtime_error("process " + std::to_string(m.source) + " sent cell " +
                                   std::to_string(cell) + ", which was not handed to it");
        std::lock_guard<std::mutex> lk(m_);
        Slot& slot = slot_of(cell);
        std::swap(slot.r, received_);
        slot.ready = true;
        if (slot.r.failure != CellResult::Failure::none) stop_handing_out_ = true;
        return;
      }
      case kFailure: {
        unpack_cell_result(b, received_);
        received_.error = "process " + std::to_string(m.source) + ": " + received_.error;
        received_.rethrow();
      }
      default:
        throw std::runtime_error("process " + std::to_string(m.source) +
                                 " ended its part before the run was done");
    }
  }

  // Cells that may be handed out now: not past the window nor the run.
  int room() {
    std::lock_guard<std::mutex> lk(m_);
    if (stop_handing_out_) return 0;
    return std::min(written_ + window_, total_) - (next_cell_ - 1);
  }

  // Serves the batches asked for, and tops up this process's own workers.
  bool hand_out() {
    bool any = false;
    while (!waiting_.empty() && room() > 0) {
      const int n = std::min(batch_, room());
      mail_.send(waiting_.front(), kBatch, int_bytes({next_cell_, n}));
      waiting_.pop_front();
      next_cell_ += n;
      any = true;
    }
    if (pool_ && room() > 0 && pool_->queued() < threads_) {
      const int n = std::min(batch_, room());
      records_.clear();
      index_->read(next_cell_, n, records_);
      for (int i = 0; i < n; ++i)
        pool_->add(next_cell_ + i, std::move(records_[static_cast<std::size_t>(i)]));
      next_cell_ += n;
      any = true;
    }
    return any;
  }

  // Writes the finished cells that are next in order.
  bool write_ready() {
    bool any = false;
    for (;;) {
      {
        std::lock_guard<std::mutex> lk(m_);
        Slot& slot = slot_of(written_ + 1);
        if (!slot.ready) return any;
        std::swap(slot.r, writing_);  // the slot keeps the emptied sinks
        slot.ready = false;
      }
      if (writing_.failure != CellResult::Failure::none) writing_.rethrow();
      writer_.write(written_ + 1, writing_.out, writing_.watch);
      ++written_;
      any = true;
    }
  }

  // Whatever ended the run: this process's workers stopped, the others told
  // to stop, and every message they still send taken, up to their last.
  void finish() noexcept {
    if (pool_) pool_->stop();
    if (!started_) return;
    started_ = false;
    stop_others(mail_, processes_);
  }

  Mail mail_;
  const bool simulate_;
  const RunParameters& p_;
  RunFiles& files_;
  const RunOptions& options_;
  OrderedWriter writer_;  // the console and the files, in cell order
  const int total_;
  const int threads_;
  int processes_ = 1;
  int batch_ = 1;
  int window_ = 1;  // cells handed out and not yet written, at most
  bool started_ = false;

  Wakeup wake_;  // raised by this process's workers
  std::unique_ptr<RecordIndex> index_;
  std::unique_ptr<CellPool> pool_;
  std::vector<RecordLines> records_;
  std::deque<int> waiting_;  // processes that asked for a batch, in order
  int next_cell_ = 1;        // next cell to hand out
  int written_ = 0;          // cells in the files
  CellResult received_, writing_;

  std::mutex m_;             // slots_ and stop_handing_out_, shared with the workers
  std::vector<Slot> slots_;  // cell c waits in slots_[(c - 1) % window_]
  bool stop_handing_out_ = false;
};

}  // namespace

int root_run(MPI_Comm comm, bool simulate, const RunParameters& p, RunFiles& files,
             std::ostream& console, const RunOptions& options) {
  return RootRun(comm, simulate, p, files, console, options).run();
}

}  // namespace lysim::mpi
