// Workers that simulate whole cells, each on a state of its own.
#include "run/cell_pool.hpp"

namespace lysim {

void simulate_run_cell(SimulationState& s, const ClimateSource& climate, int cell,
                       layout::LineSource& record, const CellChoices& choices, CellOutput& out,
                       BalanceWatch& watch) {
  // The record number can differ from the cell number when records are selected; the weather and
  // the simulation are given both.
  const int number = choices.record_of(cell);
  // Holding the shared pointer here keeps the weather alive while the simulation uses it by
  // reference.
  const std::shared_ptr<const ClimateData> weather = climate.weather({cell, number});
  simulate_numbered_cell(s, cell, *weather, record, out, choices.watch ? &watch : nullptr,
                         choices.report_wanted(cell), number);
}

// Wraps the callback in one that ignores the tag, so the workers deal with a single kind.
CellPool::CellPool(const RunParameters& p, const ClimateSource& climate, int threads,
                   CellChoices choices, Done done, std::function<void()> changed,
                   const std::atomic<int>* stop_flag)
    : CellPool(
          p, climate, threads, choices,
          TaggedDone([d = std::move(done)](int cell, int, CellOutput& out, const BalanceWatch& w,
                                           const std::exception_ptr& e) { d(cell, out, w, e); }),
          std::move(changed), stop_flag) {}

CellPool::CellPool(const RunParameters& p, const ClimateSource& climate, int threads,
                   CellChoices choices, TaggedDone done, std::function<void()> changed,
                   const std::atomic<int>* stop_flag)
    : climate_(climate),
      choices_(choices),
      done_(std::move(done)),
      changed_(std::move(changed)),
      stop_asked_(stop_flag) {
  for (int w = 0; w < threads; ++w) {
    workers_.push_back(std::make_unique<Worker>());
    workers_.back()->state->run = &p;
  }
  // If a thread cannot be started, those already running must be joined before the exception
  // leaves, because destroying a joinable thread ends the program.
  try {
    for (auto& w : workers_) threads_.emplace_back([this, wk = w.get()] { work(*wk); });
  } catch (...) {
    stop();
    throw;
  }
}

CellPool::~CellPool() { stop(); }

void CellPool::add(int cell, RecordLines record, int tag) {
  {
    std::lock_guard<std::mutex> lk(m_);
    queue_.push_back({cell, std::move(record), tag});
  }
  more_.notify_one();
}

int CellPool::queued() {
  std::lock_guard<std::mutex> lk(m_);
  return static_cast<int>(queue_.size());
}

int CellPool::drop() {
  int first = 0;
  {
    std::lock_guard<std::mutex> lk(m_);
    // Set under the lock, so a worker about to wait cannot miss it.
    stop_ = true;
    if (!queue_.empty()) first = queue_.front().cell;
    queue_.clear();
  }
  more_.notify_all();
  return first;
}

void CellPool::stop() {
  drop();
  // The joinable test lets stop() run again from the destructor after an explicit call.
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

void CellPool::work(Worker& w) {
  for (;;) {
    Task t;
    {
      std::unique_lock<std::mutex> lk(m_);
      more_.wait(lk, [&] { return stop_ || !queue_.empty(); });
      // Tested before the task is taken, so a cell not started stays in the queue for drop() to
      // report.
      if (stop_ || (stop_asked_ != nullptr && stop_asked_->load() != 0)) return;
      t = std::move(queue_.front());
      queue_.pop_front();
    }
    if (changed_) changed_();  // the queue is shorter: time to ask for more?
    BalanceWatch watch;
    std::exception_ptr error;
    try {
      simulate_run_cell(*w.state, climate_, t.cell, t.record, choices_, w.out, watch);
    } catch (...) {
      // An exception leaving the thread would end the process; it is handed to `done_` with the
      // cell instead.
      error = std::current_exception();
    }
    done_(t.cell, t.tag, w.out, watch, error);
    if (changed_) changed_();
    // The sinks are reused, so leftovers must go before the next cell appends to them.
    w.out.clear();
  }
}

}  // namespace lysim
