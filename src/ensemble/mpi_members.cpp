// The members of an ensemble over MPI processes: the start message, process
// 0's hand-out and gathering, and the other processes' part.
#include "ensemble/mpi_members.hpp"

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/errors.hpp"
#include "input/climate_source.hpp"
#include "input/record_selection.hpp"
#include "mpi/mail.hpp"
#include "mpi/waiting.hpp"
#include "run/record_index.hpp"
#include "run/transfer.hpp"

namespace lysim::ensemble {
namespace {

using mpi::Backoff;
using mpi::Mail;
using mpi::Message;
using mpi::Wakeup;

// The members' run as process 0 sends it: what the other processes need to
// read the inputs and run any pair exactly as process 0 would.
struct MembersStart {
  RunParameters p;
  ClimateDescription climate;
  std::string design_path;
  int threads = 1;
  std::string records;  // the records chosen; empty: the first ones
  // The varied fields: their field (a cell field, or a layer field of a
  // layer), and the kind of the members' numbers.
  struct Field {
    std::int32_t layer = 0, index = 0, kind = 0;
  };
  std::vector<Field> fields;
  int limit_quantity = -1, window = 0;
  std::vector<std::vector<double>> numbers;

  std::string bytes() const {
    std::string b;
    pack_run_parameters(b, p);
    pack_climate_description(b, climate);
    transfer::put_text(b, design_path);
    transfer::put(b, static_cast<std::int32_t>(threads));
    transfer::put_text(b, records);
    transfer::put(b, static_cast<std::int32_t>(limit_quantity));
    transfer::put(b, static_cast<std::int32_t>(window));
    transfer::put(b, static_cast<std::int32_t>(fields.size()));
    for (const Field& f : fields) transfer::put(b, f);
    transfer::put(b, static_cast<std::int32_t>(numbers.size()));
    for (const std::vector<double>& row : numbers)
      for (double x : row) transfer::put(b, x);
    return b;
  }

  static MembersStart from(std::string_view b) {
    MembersStart s;
    unpack_run_parameters(b, s.p);
    unpack_climate_description(b, s.climate);
    transfer::get_text(b, s.design_path);
    s.threads = mpi::take_int(b);
    transfer::get_text(b, s.records);
    s.limit_quantity = mpi::take_int(b);
    s.window = mpi::take_int(b);
    s.fields.resize(static_cast<std::size_t>(mpi::take_int(b)));
    for (Field& f : s.fields) transfer::get(b, f);
    s.numbers.resize(static_cast<std::size_t>(mpi::take_int(b)));
    for (std::vector<double>& row : s.numbers) {
      row.resize(s.fields.size());
      for (double& x : row) transfer::get(b, x);
    }
    return s;
  }
};

MembersStart::Field field_of(const Parameter& p) {
  const bool layer = p.layer > 0;
  const design::Field* first = layer ? design::kLayerFields.data() : design::kCellFields.data();
  return {p.layer, static_cast<std::int32_t>(p.field - first), static_cast<std::int32_t>(p.kind)};
}

// The varied fields as the members use them (their field, layer and kind).
std::vector<Parameter> parameters_of(const std::vector<MembersStart::Field>& fields) {
  std::vector<Parameter> out;
  out.reserve(fields.size());
  for (const MembersStart::Field& f : fields) {
    Parameter p;
    p.layer = f.layer;
    const auto& table = f.layer > 0 ? design::kLayerFields.data() : design::kCellFields.data();
    const std::size_t size = f.layer > 0 ? design::kLayerFields.size() : design::kCellFields.size();
    if (f.index < 0 || static_cast<std::size_t>(f.index) >= size)
      throw std::runtime_error("a field of the members' run is not a field of the record");
    p.field = table + f.index;
    p.kind = static_cast<Kind>(f.kind);
    out.push_back(p);
  }
  return out;
}

// A pair's result as bytes: the cell, the member, then what the statistics
// keep of it or its failure.
void pack_result(std::string& b, int cell, int member, const MemberCell& r,
                 const std::exception_ptr& e) {
  transfer::put(b, static_cast<std::int32_t>(cell));
  transfer::put(b, static_cast<std::int32_t>(member));
  if (!e) {
    transfer::put(b, CellResult::Failure::none);
    transfer::put(b, r);
    return;
  }
  const auto [failure, error] = failure_of(e);
  transfer::put(b, failure);
  transfer::put_text(b, error);
}

std::exception_ptr error_of(CellResult::Failure failure, const std::string& error) {
  return failure == CellResult::Failure::input ? std::make_exception_ptr(InputError(error))
                                               : std::make_exception_ptr(std::runtime_error(error));
}

class Root {
 public:
  Root(MPI_Comm comm, const MemberRun& run, const NextCell& next, const CellDone& done)
      : mail_(comm), run_(run), threads_(std::max(1, run.threads)) {
    MPI_Comm_size(comm, &processes_);
    // Room for every process's running and waiting batches, and as much
    // again for cells that finish out of order.
    schedule_.emplace(run.plan, cells_under_way(threads_, processes_), next, done);
  }
  ~Root() { finish(); }

  void run() {
    start_others();
    try {
      loop();
    } catch (...) {
      finish();
      throw;
    }
    finish();
  }

 private:
  void start_others() {
    MembersStart s;
    s.p = run_.p;
    s.climate = run_.climate.description();
    s.design_path = run_.design_path;
    s.threads = threads_;
    if (run_.records) s.records = run_.records->text();
    for (const Parameter& p : *run_.plan.parameters) s.fields.push_back(field_of(p));
    s.limit_quantity = run_.plan.limit_quantity;
    s.window = run_.plan.window;
    s.numbers = run_.plan.numbers;
    const std::string b = s.bytes();
    for (int r = 1; r < processes_; ++r) mail_.send(r, mpi::kStart, b);
    started_ = true;
  }

  void loop() {
    pool_ = std::make_unique<MemberPool>(
        run_.p, run_.climate, run_.plan, threads_, run_.records,
        [this](int cell, int member, const MemberCell& r, const std::exception_ptr& e) {
          schedule_->result(cell, member, r, e);
          wake_.raise();
        },
        [this] { wake_.raise(); });
    Message m;
    Backoff backoff;
    for (;;) {
      bool busy = false;
      while (mail_.receive(MPI_ANY_SOURCE, m)) {
        handle(m);
        busy = true;
      }
      schedule_->read_ahead();
      if (schedule_->finished()) return;
      busy |= hand_out();
      busy |= schedule_->finish_done();
      if (busy) {
        backoff.reset();
        continue;
      }
      wake_.wait(backoff.next(mail_.all_sent() ? mpi::kRootLongest : mpi::kAnswerDue));
    }
  }

  void handle(const Message& m) {
    std::string_view b = m.bytes;
    switch (m.tag) {
      case mpi::kRequest:
        waiting_.push_back(m.source);
        return;
      case mpi::kResult:
        while (!b.empty()) {
          const int cell = mpi::take_int(b), member = mpi::take_int(b);
          if (!schedule_->under_way(cell) || member < 0 || member >= run_.plan.members())
            throw std::runtime_error("process " + std::to_string(m.source) + " sent member " +
                                     std::to_string(member + 1) + " of cell " +
                                     std::to_string(cell) + ", which was not handed to it");
          CellResult::Failure failure{};
          transfer::get(b, failure);
          MemberCell r;
          std::exception_ptr e;
          if (failure == CellResult::Failure::none) {
            transfer::get(b, r);
          } else {
            std::string error;
            transfer::get_text(b, error);
            e = error_of(failure, error);
          }
          schedule_->result(cell, member, r, e);
        }
        return;
      case mpi::kFailure: {
        CellResult::Failure failure{};
        transfer::get(b, failure);
        std::string error;
        transfer::get_text(b, error);
        std::rethrow_exception(
            error_of(failure, "process " + std::to_string(m.source) + ": " + error));
      }
      default:
        throw std::runtime_error("process " + std::to_string(m.source) +
                                 " ended its part before the members were done");
    }
  }

  // Batches to the processes that asked, and pairs to this process's own
  // workers, in the schedule's order.
  bool hand_out() {
    bool any = false;
    while (!waiting_.empty()) {
      const MemberSchedule::Pairs pairs = schedule_->take(threads_);
      if (pairs.count == 0) break;
      const EnsembleCell& c = *pairs.cell;
      std::string b = mpi::int_bytes({c.cell, c.record, pairs.first, pairs.count,
                                      static_cast<std::int32_t>(c.parameters.size())});
      for (int k : c.parameters) b += mpi::int_bytes({k});
      mail_.send(waiting_.front(), mpi::kBatch, std::move(b));
      waiting_.pop_front();
      any = true;
    }
    for (int room = 2 * threads_ - pool_->queued(); room > 0;
         room = 2 * threads_ - pool_->queued()) {
      const MemberSchedule::Pairs pairs = schedule_->take(room);
      if (pairs.count == 0) break;
      for (int k = pairs.first; k < pairs.first + pairs.count; ++k) pool_->add(*pairs.cell, k);
      any = true;
    }
    return any;
  }

  // Whatever ended the members: this process's workers stopped, the others
  // told to stop, and every message they still send taken, up to their last.
  void finish() noexcept {
    if (pool_) pool_->stop();
    if (!started_) return;
    started_ = false;
    mpi::stop_others(mail_, processes_);
  }

  Mail mail_;
  const MemberRun& run_;
  const int threads_;
  int processes_ = 1;
  std::optional<MemberSchedule> schedule_;
  std::unique_ptr<MemberPool> pool_;
  std::deque<int> waiting_;  // processes that asked for a batch, in order
  Wakeup wake_;
  bool started_ = false;
};

class Serve {
 public:
  explicit Serve(Mail& mail) : mail_(mail) {}
  ~Serve() {
    if (pool_) pool_->stop();  // its workers end before what they report to goes
  }

  void run(std::string_view bytes) {
    try {
      start_ = MembersStart::from(bytes);
      climate_ = open_climate_source(start_.climate);
      if (!start_.records.empty())
        records_ = std::make_unique<NumberRanges>(NumberRanges::parse(start_.records, "record"));
      index_ = std::make_unique<RecordIndex>(start_.design_path, records_.get());
      parameters_ = parameters_of(start_.fields);
      plan_.parameters = &parameters_;
      plan_.numbers = start_.numbers;
      plan_.limit_quantity = start_.limit_quantity;
      plan_.window = start_.window;
      threads_ = std::max(1, start_.threads);
      pool_ = std::make_unique<MemberPool>(
          start_.p, *climate_, plan_, threads_, records_.get(),
          [this](int cell, int member, const MemberCell& r, const std::exception_ptr& e) {
            std::lock_guard<std::mutex> lk(m_);
            pack_result(outbox_, cell, member, r, e);
          },
          [this] { wake_.raise(); });
    } catch (...) {
      // This process cannot take part: process 0 ends the members with the error.
      std::string b;
      const auto [failure, error] = failure_of(std::current_exception());
      transfer::put(b, failure);
      transfer::put_text(b, error);
      mail_.send(0, mpi::kFailure, std::move(b));
      wait_for_stop();
      return;
    }
    serve();
  }

 private:
  void serve() {
    bool asked = false;
    Message m;
    std::string sending;
    Backoff backoff;
    for (;;) {
      bool busy = false;
      while (mail_.receive(0, m)) {
        busy = true;
        if (m.tag == mpi::kStop) {
          // The pairs not started are not wanted, nor those still running.
          pool_->drop();
          mail_.send(0, mpi::kBye, {});
          mail_.wait_sent();
          return;
        }
        batch(m.bytes);
        asked = false;
      }
      if (!asked && pool_->queued() < threads_) {
        mail_.send(0, mpi::kRequest, {});
        asked = true;
        busy = true;
      }
      {
        std::lock_guard<std::mutex> lk(m_);
        sending.swap(outbox_);
      }
      if (!sending.empty()) {
        mail_.send(0, mpi::kResult, std::move(sending));
        sending.clear();
        busy = true;
      }
      if (busy) {
        backoff.reset();
        continue;
      }
      wake_.wait(backoff.next(asked || !mail_.all_sent() ? mpi::kAnswerDue : mpi::kIdleLongest));
    }
  }

  // Members first .. first + count - 1 of a cell, with the parameters that
  // apply to it; its record read from the design file (once for its
  // batches in a row).
  void batch(std::string_view b) {
    const int cell = mpi::take_int(b), record = mpi::take_int(b);
    const int first = mpi::take_int(b), count = mpi::take_int(b);
    std::vector<int> parameters(static_cast<std::size_t>(mpi::take_int(b)));
    for (int& k : parameters) k = mpi::take_int(b);
    if (cell != cell_.cell) {
      try {
        records_read_.clear();
        index_->read(cell, 1, records_read_);
        cell_ = read_ensemble_cell(records_read_.front(), cell, record, {}, 0);
      } catch (...) {
        // The record no longer reads (the file changed since process 0
        // checked it): every member of the batch fails with its error.
        cell_ = EnsembleCell{};
        const std::exception_ptr e = std::current_exception();
        std::lock_guard<std::mutex> lk(m_);
        for (int k = first; k < first + count; ++k) pack_result(outbox_, cell, k, {}, e);
        return;
      }
    }
    cell_.parameters = parameters;
    for (int k = first; k < first + count; ++k) pool_->add(cell_, k);
  }

  void wait_for_stop() {
    for (;;) {
      const Message m = mail_.wait(0, mpi::kIdleLongest);
      if (m.tag == mpi::kStop) break;
    }
    mail_.send(0, mpi::kBye, {});
    mail_.wait_sent();
  }

  Mail& mail_;
  MembersStart start_;
  int threads_ = 1;
  std::unique_ptr<ClimateSource> climate_;
  std::unique_ptr<NumberRanges> records_;
  std::unique_ptr<RecordIndex> index_;
  std::vector<Parameter> parameters_;
  MemberPlan plan_;
  std::vector<RecordLines> records_read_;
  EnsembleCell cell_;  // the cell of the last batch
  Wakeup wake_;
  std::unique_ptr<MemberPool> pool_;
  std::mutex m_;
  std::string outbox_;  // results to send, as bytes, under m_
};

}  // namespace

void MpiMembers::run(const MemberRun& run, const NextCell& next, const CellDone& done) {
  Root(comm_, run, next, done).run();
}

void MpiMembers::end(int status) {
  int processes = 1;
  MPI_Comm_size(comm_, &processes);
  Mail mail(comm_);
  for (int r = 1; r < processes; ++r) mail.send(r, mpi::kExit, mpi::int_bytes({status}));
  mail.wait_sent();
}

int serve_members(MPI_Comm comm) {
  Mail mail(comm);
  for (;;) {
    const Message m = mail.wait(0, mpi::kIdleLongest);
    if (m.tag == mpi::kExit) {
      std::string_view b = m.bytes;
      return mpi::take_int(b);
    }
    if (m.tag == mpi::kStart) Serve(mail).run(m.bytes);
  }
}

}  // namespace lysim::ensemble
