// The other processes' part of an MPI run.
#include "mpi/serve_run.hpp"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "input/climate_source.hpp"
#include "input/record_selection.hpp"
#include "run/cell_pool.hpp"
#include "run/record_index.hpp"
#include "run/report_selection.hpp"
#include "run/transfer.hpp"

namespace lysim::mpi {
namespace {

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
      report_ = ReportSelection::parse(start.report);
      pool_ = std::make_unique<CellPool>(
          start.p, *climate_, threads_, CellChoices{start.watch, &report_, records_.get()},
          [this](int cell, CellOutput& out, const BalanceWatch& w, const std::exception_ptr& e) {
            done(cell, out, w, e);
          },
          [this] { wake_.raise(); });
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
  void done(int cell, CellOutput& out, const BalanceWatch& w, const std::exception_ptr& e) {
    std::string b;
    if (e) {
      const auto [failure, error] = failure_of(e);
      pack_cell_failure(b, cell, failure, error);
    } else {
      pack_cell_result(b, cell, out, w);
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
  ReportSelection report_;                 // the cells that write the detailed report
  std::unique_ptr<RecordIndex> index_;
  Wakeup wake_;  // raised by the workers
  std::unique_ptr<CellPool> pool_;
  std::mutex m_;
  std::vector<std::string> outbox_;  // finished cells, as bytes, to send, under m_
};

}  // namespace

void serve_run(Mail& mail, const RunStart& start) { ServeRun(mail).run(start); }

}  // namespace lysim::mpi
