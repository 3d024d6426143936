// The grid run over MPI processes: the messages, the workers of a process,
// process 0's hand-out and ordered writing, and the other processes' loop.
#include "mpi/mpi_run.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "base/errors.hpp"
#include "driver/cell.hpp"
#include "input/climate_source.hpp"
#include "input/record_lines.hpp"
#include "run/ordered_writer.hpp"
#include "run/record_index.hpp"
#include "run/report_selection.hpp"
#include "run/transfer.hpp"

namespace lysim {

namespace {

// Messages between the processes. From process 0: kStart (the run), kBatch
// (cells to run), kStop (run no further cell), kExit (the exit status). To
// process 0: kRequest (a batch wanted), kResult (a finished cell),
// kFailure (the process cannot take part), kBye (stopped, nothing more
// will come).
enum Tag : int { kStart = 1, kBatch, kStop, kExit, kRequest, kResult, kFailure, kBye };

// A main thread cannot be woken by a message: MPI has no call that waits
// for a message and for the process's workers at once, and a blocking MPI
// call keeps its core busy while it waits (Open MPI spins), taking it from
// the workers. So a main thread waiting for a message sleeps between two
// looks for one (woken early by its workers, see Wakeup): kPollMin after
// something came, doubling while nothing comes, up to a limit that depends
// on what it waits for.
using Pause = std::chrono::microseconds;
constexpr Pause kPollMin{1000};
// The longest pause while an answer or a send is due: a batch asked for, a
// cell's bytes still on their way out (a large message moves only while
// its sender calls MPI), the last messages of a run.
constexpr Pause kAnswerDue{2000};
// The longest pause of process 0 while cells are under way: the processes
// ask for their next batch a cell's time (tens of milliseconds and more)
// before they run out, and a stop signal is seen within it.
constexpr Pause kRootLongest{4000};
// The longest pause of a process that waits for nothing in particular: only
// a stop can come (it takes no new cell later than this after it), or the
// next run.
constexpr Pause kIdleLongest{16000};

// The pauses of one wait: kPollMin after reset(), then doubling.
class Backoff {
 public:
  void reset() { next_ = kPollMin; }
  Pause next(Pause longest) {
    const Pause p = std::min(next_, longest);
    next_ = std::min(2 * p, kIdleLongest);
    return p;
  }

 private:
  Pause next_ = kPollMin;
};

// What the workers of a process raise for its main thread (a cell taken
// from the queue or finished), so that it does not wait out its pause.
class Wakeup {
 public:
  void raise() {
    {
      std::lock_guard<std::mutex> lk(m_);
      raised_ = true;
    }
    cv_.notify_one();
  }
  // Waits until raised or `pause` has passed, and lowers it.
  void wait(Pause pause) {
    std::unique_lock<std::mutex> lk(m_);
    cv_.wait_for(lk, pause, [&] { return raised_; });
    raised_ = false;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool raised_ = false;
};

struct Message {
  int source = 0;
  int tag = 0;
  std::string bytes;
};

// Sending and receiving whole messages of bytes, never blocking on the
// other side: sends are kept until MPI has taken them, receives look first.
class Mail {
 public:
  explicit Mail(MPI_Comm comm) : comm_(comm) {}
  Mail(const Mail&) = delete;
  Mail& operator=(const Mail&) = delete;
  ~Mail() { wait_sent(); }

  void send(int to, int tag, std::string bytes) {
    sending_.push_back({MPI_REQUEST_NULL, std::move(bytes)});
    Sending& s = sending_.back();
    MPI_Isend(s.bytes.data(), static_cast<int>(s.bytes.size()), MPI_BYTE, to, tag, comm_,
              &s.request);
  }
  // Lets MPI move the sends along and forgets those done.
  void progress() {
    for (auto it = sending_.begin(); it != sending_.end();) {
      int done = 0;
      MPI_Test(&it->request, &done, MPI_STATUS_IGNORE);
      it = done ? sending_.erase(it) : std::next(it);
    }
  }
  bool all_sent() {
    progress();
    return sending_.empty();
  }
  void wait_sent() {
    Backoff backoff;
    while (!all_sent()) std::this_thread::sleep_for(backoff.next(kAnswerDue));
  }

  // The next message from `from` (or MPI_ANY_SOURCE), if one has come.
  bool receive(int from, Message& m) {
    int flag = 0;
    MPI_Status st;
    MPI_Iprobe(from, MPI_ANY_TAG, comm_, &flag, &st);
    if (!flag) return false;
    int n = 0;
    MPI_Get_count(&st, MPI_BYTE, &n);
    m.source = st.MPI_SOURCE;
    m.tag = st.MPI_TAG;
    m.bytes.resize(static_cast<std::size_t>(n));
    MPI_Recv(m.bytes.data(), n, MPI_BYTE, m.source, m.tag, comm_, MPI_STATUS_IGNORE);
    return true;
  }
  // Waits for the next message from `from`, looking for it ever less often
  // up to `longest` apart.
  Message wait(int from, Pause longest) {
    Message m;
    Backoff backoff;
    for (;;) {
      if (receive(from, m)) return m;
      std::this_thread::sleep_for(backoff.next(all_sent() ? longest : kAnswerDue));
    }
  }

 private:
  struct Sending {
    MPI_Request request;
    std::string bytes;
  };
  MPI_Comm comm_;
  std::list<Sending> sending_;  // the bytes stay in place until sent
};

std::string int_bytes(std::initializer_list<std::int32_t> values) {
  std::string b;
  for (std::int32_t v : values) transfer::put(b, v);
  return b;
}

std::int32_t take_int(std::string_view& bytes) {
  std::int32_t v = 0;
  transfer::get(bytes, v);
  return v;
}

// The run as process 0 sends it: what the other processes need to read the
// inputs and simulate cells exactly as process 0 would.
struct RunStart {
  RunParameters p;
  ClimateDescription climate;  // the source each process opens for itself
  std::string design_path;
  int threads = 1;
  bool watch = false;
  std::string report = "all";  // the cells that write the detailed report
  std::string records;         // the records chosen for the run; empty: the first ones

  std::string bytes() const {
    std::string b;
    pack_run_parameters(b, p);
    pack_climate_description(b, climate);
    transfer::put_text(b, design_path);
    transfer::put(b, static_cast<std::int32_t>(threads));
    transfer::put(b, static_cast<std::int32_t>(watch));
    transfer::put_text(b, report);
    transfer::put_text(b, records);
    return b;
  }
  static RunStart from(std::string_view b) {
    RunStart r;
    unpack_run_parameters(b, r.p);
    unpack_climate_description(b, r.climate);
    transfer::get_text(b, r.design_path);
    r.threads = take_int(b);
    r.watch = take_int(b) != 0;
    transfer::get_text(b, r.report);
    transfer::get_text(b, r.records);
    return r;
  }
};

// The kind and message of the exception a cell or a process ended with.
std::pair<CellResult::Failure, std::string> failure_of(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const InputError& x) {
    return {CellResult::Failure::input, x.what()};
  } catch (const std::exception& x) {
    return {CellResult::Failure::other, x.what()};
  } catch (...) {
    return {CellResult::Failure::other, "unknown error"};
  }
}

// The workers of one process: each simulates whole cells, handed to the pool
// with their records, on a state of its own, and gives each finished cell
// to `done` on its own thread (the state's sinks hold the cell's lines;
// `done` takes them, the pool empties what is left). `wake` is raised
// whenever a worker takes a cell from the queue and after `done`.
class CellPool {
 public:
  using Done = std::function<void(int cell, SimulationState& s, const BalanceWatch& watch,
                                  std::exception_ptr error)>;

  // `records`: the records chosen for the run, if any (kept by the caller).
  CellPool(const RunParameters& p, const ClimateSource& climate, int threads, bool watch,
           ReportSelection report, const NumberRanges* records, Wakeup& wake, Done done)
      : climate_(climate),
        watch_(watch),
        report_(std::move(report)),
        records_(records),
        wake_(wake),
        done_(std::move(done)) {
    // The states first: a state that cannot be had fails before any cell.
    for (int w = 0; w < threads; ++w) {
      states_.push_back(std::make_unique<SimulationState>());  // large: not on the stack
      states_.back()->run = &p;
    }
    try {
      for (auto& s : states_) threads_.emplace_back([this, st = s.get()] { work(*st); });
    } catch (...) {
      stop();
      throw;
    }
  }
  ~CellPool() { stop(); }
  CellPool(const CellPool&) = delete;
  CellPool& operator=(const CellPool&) = delete;

  void add(int cell, RecordLines record) {
    {
      std::lock_guard<std::mutex> lk(m_);
      queue_.push_back({cell, std::move(record)});
    }
    more_.notify_one();
  }
  // Cells handed to the pool and not started.
  int queued() {
    std::lock_guard<std::mutex> lk(m_);
    return static_cast<int>(queue_.size());
  }
  // Drops the cells not started; the workers end after their running cell.
  void drop() {
    {
      std::lock_guard<std::mutex> lk(m_);
      stop_ = true;
      queue_.clear();
    }
    more_.notify_all();
  }
  // Drops the cells not started and waits for the running ones to end.
  void stop() {
    drop();
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }

 private:
  struct Task {
    int cell;
    RecordLines record;
  };

  void work(SimulationState& s) {
    for (;;) {
      Task t;
      {
        std::unique_lock<std::mutex> lk(m_);
        more_.wait(lk, [&] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        t = std::move(queue_.front());
        queue_.pop_front();
      }
      wake_.raise();  // the queue is shorter: time to ask for more?
      BalanceWatch watch;
      std::exception_ptr error;
      try {
        const int record = records_ ? records_->at(t.cell) : t.cell;
        const auto weather = climate_.weather({t.cell, record});
        simulate_numbered_cell(s, t.cell, *weather, t.record, watch_ ? &watch : nullptr,
                               report_.wanted(t.cell), record);
      } catch (...) {
        error = std::current_exception();
      }
      done_(t.cell, s, watch, error);
      wake_.raise();
      s.out.clear();
    }
  }

  const ClimateSource& climate_;
  const bool watch_;
  const ReportSelection report_;
  const NumberRanges* records_;
  Wakeup& wake_;
  const Done done_;
  std::vector<std::unique_ptr<SimulationState>> states_;
  std::vector<std::thread> threads_;
  std::mutex m_;
  std::condition_variable more_;
  std::deque<Task> queue_;
  bool stop_ = false;
};

// ---- process 0 ----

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
          p_, *files_.climate, threads_, options_.watch != nullptr,
          options_.report ? *options_.report : ReportSelection(), options_.records, wake_,
          [this](int cell, SimulationState& s, const BalanceWatch& w, std::exception_ptr e) {
            local_done(cell, s, w, e);
          });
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
  void local_done(int cell, SimulationState& s, const BalanceWatch& w, std::exception_ptr e) {
    {
      std::lock_guard<std::mutex> lk(m_);
      Slot& slot = slot_of(cell);
      slot.r.cell = cell;
      if (e) {
        std::tie(slot.r.failure, slot.r.error) = failure_of(e);
        stop_handing_out_ = true;  // the cells before it are running or done
      } else {
        slot.r.failure = CellResult::Failure::none;
        std::swap(slot.r.out, s.out);  // the slot's emptied sinks go back to the worker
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
    for (int r = 1; r < processes_; ++r) mail_.send(r, kStop, {});
    int byes = 0;
    Message m;
    Backoff backoff;
    while (byes < processes_ - 1) {
      bool any = false;
      while (mail_.receive(MPI_ANY_SOURCE, m)) {
        any = true;
        if (m.tag == kBye) ++byes;
      }
      mail_.progress();
      if (!any) std::this_thread::sleep_for(backoff.next(kAnswerDue));
    }
    mail_.wait_sent();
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

// ---- the other processes ----

class ServeRun {
 public:
  explicit ServeRun(Mail& mail) : mail_(mail) {}
  ~ServeRun() {
    if (pool_) pool_->stop();  // its workers end before what they report to goes
  }

  void run(const RunStart& start) {
    try {
      climate_ = open_climate_source(start.climate);
      if (!start.records.empty())
        records_ = std::make_unique<NumberRanges>(NumberRanges::parse(start.records, "record"));
      index_ = std::make_unique<RecordIndex>(start.design_path, records_.get());
      threads_ = std::max(1, start.threads);
      pool_ =
          std::make_unique<CellPool>(start.p, *climate_, threads_, start.watch,
                                     ReportSelection::parse(start.report), records_.get(), wake_,
                                     [this](int cell, SimulationState& s, const BalanceWatch& w,
                                            std::exception_ptr e) { done(cell, s, w, e); });
    } catch (...) {
      // This process cannot take part: process 0 ends the run with the error.
      std::string b;
      const auto [failure, error] = failure_of(std::current_exception());
      pack_cell_failure(b, 0, failure, error);
      mail_.send(0, kFailure, std::move(b));
      wait_for_stop();
      return;
    }
    serve();
  }

 private:
  void done(int cell, SimulationState& s, const BalanceWatch& w, std::exception_ptr e) {
    std::string b;
    if (e) {
      const auto [failure, error] = failure_of(e);
      pack_cell_failure(b, cell, failure, error);
    } else {
      pack_cell_result(b, cell, s.out, w);
    }
    std::lock_guard<std::mutex> lk(m_);
    outbox_.push_back(std::move(b));
  }

  void serve() {
    bool asked = false;
    Message m;
    std::vector<std::string> sending;
    std::vector<RecordLines> records;
    Backoff backoff;
    for (;;) {
      bool busy = false;
      while (mail_.receive(0, m)) {
        busy = true;
        if (m.tag == kStop) {
          // The cells not started are dropped and those still running are
          // not wanted: process 0 need not wait for them.
          pool_->drop();
          mail_.send(0, kBye, {});
          mail_.wait_sent();
          return;
        }
        std::string_view b = m.bytes;
        const int first = take_int(b), count = take_int(b);
        records.clear();
        index_->read(first, count, records);
        for (int i = 0; i < count; ++i)
          pool_->add(first + i, std::move(records[static_cast<std::size_t>(i)]));
        asked = false;
      }
      if (!asked && pool_->queued() < threads_) {
        mail_.send(0, kRequest, {});
        asked = true;
        busy = true;
      }
      {
        std::lock_guard<std::mutex> lk(m_);
        sending.swap(outbox_);
      }
      for (std::string& b : sending) mail_.send(0, kResult, std::move(b));
      busy |= !sending.empty();
      sending.clear();
      if (busy) {
        backoff.reset();
        continue;
      }
      // Soon when a batch is due or a cell is still being sent; otherwise
      // only process 0's stop can come.
      wake_.wait(backoff.next(asked || !mail_.all_sent() ? kAnswerDue : kIdleLongest));
    }
  }

  void wait_for_stop() {
    for (;;) {
      Message m = mail_.wait(0, kIdleLongest);
      if (m.tag == kStop) break;
    }
    mail_.send(0, kBye, {});
    mail_.wait_sent();
  }

  Mail& mail_;
  int threads_ = 1;
  std::unique_ptr<ClimateSource> climate_;
  std::unique_ptr<NumberRanges> records_;  // the records chosen for the run, if any
  std::unique_ptr<RecordIndex> index_;
  Wakeup wake_;  // raised by the workers
  std::unique_ptr<CellPool> pool_;
  std::mutex m_;
  std::vector<std::string> outbox_;  // finished cells, as bytes, to send, under m_
};

}  // namespace

MpiRoot::MpiRoot(MPI_Comm comm, bool simulate) : comm_(comm), simulate_(simulate) {}

int MpiRoot::run_grid(const RunParameters& p, RunFiles& files, std::ostream& console,
                      const RunOptions& options) {
  return RootRun(comm_, simulate_, p, files, console, options).run();
}

void MpiRoot::end(int status) {
  int processes = 1;
  MPI_Comm_size(comm_, &processes);
  Mail mail(comm_);
  for (int r = 1; r < processes; ++r) mail.send(r, kExit, int_bytes({status}));
  mail.wait_sent();
}

int mpi_serve(MPI_Comm comm) {
  Mail mail(comm);
  for (;;) {
    Message m = mail.wait(0, kIdleLongest);  // process 0 may be in its dialogue
    if (m.tag == kExit) {
      std::string_view b = m.bytes;
      return take_int(b);
    }
    if (m.tag == kStart) {
      const RunStart start = RunStart::from(m.bytes);
      ServeRun(mail).run(start);
    }
  }
}

}  // namespace lysim
