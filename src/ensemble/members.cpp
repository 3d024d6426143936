// Members of an ensemble: the records with their values, the simulation of
// one member's cell, and the worker pool that runs every pair.
#include "ensemble/members.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "base/errors.hpp"
#include "driver/cell.hpp"
#include "input/record_lines.hpp"
#include "stats/limit.hpp"

namespace lysim::ensemble {

RecordText RecordText::read(layout::LineSource& design) {
  RecordLines r = read_record_lines(design);
  RecordText t;
  t.name_ = r.name();
  t.before_ = r.line_number();
  // A file that ends inside the record gives the lines it has: reading the
  // record then says so at its end.
  while (!r.at_end()) t.lines_.emplace_back(r.next());
  return t;
}

std::string_view RecordText::next(std::string_view what) {
  if (next_ < lines_.size()) return lines_[next_++];
  std::string m = name_ + ":" + std::to_string(line_number() + 1) + ": ";
  if (!what.empty()) m += std::string(what) + ": ";
  throw InputError(m + "expected a line, found the end of the file");
}

// Parses the record once, both to check it and to keep its values, so members start from a record
// known to pass. Only the first problem is reported.
EnsembleCell read_ensemble_cell(layout::LineSource& design, int place, int record,
                                const std::vector<Parameter>& parameters, int land_class) {
  EnsembleCell cell;
  cell.cell = place;
  cell.record = record;
  cell.text = RecordText::read(design);
  const DesignRecordRead r = read_design_record(cell.text);
  if (!r.problems.empty()) throw InputError(r.problems.front());
  cell.text.rewind();
  cell.read = r.record;
  // Indices are kept in table order. With parameter 0 for every cell, 1 for class 3 and 2 for
  // class 5, a cell of class 3 gets {0, 1} and one of class 0 gets {0}.
  for (std::size_t k = 0; k < parameters.size(); ++k)
    if (!parameters[k].land_class || *parameters[k].land_class == land_class)
      cell.parameters.push_back(static_cast<int>(k));
  return cell;
}

// For a field holding 0.5 and the number 1.5, a value gives 1.5 and a multiplier 0.75.
float changed_value(const FieldChange& c, float read) {
  return c.kind == Kind::value ? static_cast<float>(c.number)
                               : static_cast<float>(static_cast<double>(read) * c.number);
}

// Multipliers start from `read`, not from the text being edited, so repeated changes of one field
// do not compound: the last one stands.
void write_changes(std::vector<std::string>& lines, const design::Record& read,
                   std::span<const FieldChange> changes) {
  for (const FieldChange& c : changes) {
    const design::Place at = design::place_of(*c.field, c.layer);
    const float was = static_cast<float>(design::value(*c.field, read, c.layer));
    // Columns count from 1 and string positions from 0. A field in columns 11 to 20 needs a line
    // of at least 20 characters and is replaced from position 10; replacing past the end of a
    // shorter line would throw.
    std::string& line = lines[static_cast<std::size_t>(at.line)];
    if (line.size() < static_cast<std::size_t>(at.last))
      line.resize(static_cast<std::size_t>(at.last), ' ');
    line.replace(static_cast<std::size_t>(at.first - 1), design::kFieldWidth,
                 design::real_field_text(changed_value(c, was)));
  }
}

// A member's row of numbers is indexed by the parameter's place in the table, not in the cell's
// list: a cell with parameters {0, 2} uses numbers[member][0] and numbers[member][2].
std::vector<FieldChange> member_changes(const EnsembleCell& cell, const MemberPlan& plan,
                                        int member) {
  std::vector<FieldChange> changes;
  for (int k : cell.parameters) {
    const Parameter& p = (*plan.parameters)[static_cast<std::size_t>(k)];
    changes.push_back(
        {p.field, p.layer, p.kind,
         plan.numbers[static_cast<std::size_t>(member)][static_cast<std::size_t>(k)]});
  }
  return changes;
}

// Edits a copy, since the cell is shared by all its members. Without parameters the check is
// skipped, as read_ensemble_cell has already made it.
RecordLines member_record(const EnsembleCell& cell, const MemberPlan& plan, int member) {
  RecordText edited = cell.text;
  edited.rewind();
  if (!cell.parameters.empty()) {
    write_changes(edited.lines(), cell.read, member_changes(cell, plan, member));
    // The record with the member's values is checked as a run checks its
    // records before the first cell.
    const DesignRecordRead r = read_design_record(edited);
    if (!r.problems.empty())
      throw InputError(r.problems.front() +
                       " (the record with the member's values does not pass the checks of a run)");
    // The check has consumed the lines, so they must be served from the first again for the final
    // read.
    edited.rewind();
  }
  return read_record_lines(edited);
}

// The map values count quantities and years from 1, while `mean` counts from 0. With no years
// reported both years are 0, and without a limit window_max stays 0. Yearly values of 10, 20 and
// 60 with a window of 2 have window means 15 and 40, so 40 is kept.
MemberCell reduce_member(const CellMapValues& v, const MemberPlan& plan) {
  MemberCell m;
  for (int q = 1; q <= kMapQuantities; ++q) m.mean[static_cast<std::size_t>(q - 1)] = v.mean[q];
  m.liner = v.has_liner;
  m.first_year = v.years > 0 ? v.climate_year[1] : 0;
  m.last_year = v.years > 0 ? v.climate_year[v.years] : 0;
  if (plan.limit_quantity > 0) {
    std::vector<float> yearly;
    yearly.reserve(static_cast<std::size_t>(v.years));
    for (int y = 1; y <= v.years; ++y) yearly.push_back(v.annual[y][plan.limit_quantity]);
    m.window_max = static_cast<float>(stats::largest_window_mean(yearly, plan.window).mean);
  }
  return m;
}

MemberSimulator::MemberSimulator(const RunParameters& p, const ClimateSource& climate)
    : climate_(climate), s_(std::make_unique<SimulationState>()) {
  s_->run = &p;
}

MemberSimulator::~MemberSimulator() = default;

// The reference returned is to out_.maps, which the next call clears, so a caller must take what
// it needs before then.
const CellMapValues& MemberSimulator::simulate(const EnsembleCell& cell, const MemberPlan& plan,
                                               int member) {
  RecordLines record = member_record(cell, plan, member);
  SimulationState& s = *s_;
  out_.clear();
  s.calendar.cell_ordinal = cell.cell;
  s.calendar.record = cell.record;
  // Holding the shared pointer here keeps the weather alive until the simulation returns.
  const std::shared_ptr<const ClimateData> weather = climate_.weather({cell.cell, cell.record});
  simulate_cell(s, *weather, record, out_, nullptr, false);
  return out_.maps;
}

// Rethrows to learn the type: an InputError is rebuilt with its place, members counted from 1 in
// the text, and anything else is passed on unchanged.
std::exception_ptr member_error(const std::exception_ptr& e, int member, const EnsembleCell& cell) {
  try {
    std::rethrow_exception(e);
  } catch (const InputError& x) {
    return std::make_exception_ptr(InputError("member " + std::to_string(member + 1) + ", cell " +
                                              std::to_string(cell.cell) + " (record " +
                                              std::to_string(cell.record) + "): " + x.what()));
  } catch (...) {
    return std::current_exception();
  }
}

// pool_ is declared last, so done_ and no_report_ exist before its workers can use them and
// outlive it on destruction. Reducing inside the callback means that only a MemberCell leaves the
// worker.
MemberPool::MemberPool(const RunParameters& p, const ClimateSource& climate, const MemberPlan& plan,
                       int threads, const NumberRanges* records, Done done,
                       std::function<void()> changed)
    : plan_(plan),
      done_(std::move(done)),
      no_report_(ReportSelection::parse("none")),
      pool_(p, climate, threads, CellChoices{false, &no_report_, records},
            CellPool::TaggedDone([this](int cell, int member, CellOutput& out, const BalanceWatch&,
                                        const std::exception_ptr& e) {
              done_(cell, member, e ? MemberCell{} : reduce_member(out.maps, plan_), e);
            }),
            std::move(changed)) {}

// A record that fails is reported through done_ before add returns, so the callback must cope with
// the calling thread as well as the workers.
void MemberPool::add(const EnsembleCell& cell, int member) {
  RecordLines record;
  try {
    record = member_record(cell, plan_, member);
  } catch (...) {
    done_(cell.cell, member, {}, std::current_exception());
    return;
  }
  pool_.add(cell.cell, std::move(record), member);
}

// At least one slot, as slot_of divides by the ring's size.
MemberSchedule::MemberSchedule(const MemberPlan& plan, int window, NextCell next, CellDone done)
    : plan_(plan),
      next_(std::move(next)),
      done_(std::move(done)),
      ring_(static_cast<std::size_t>(std::max(window, 1))) {}

void MemberSchedule::read_ahead() {
  // Cells under way number read_ - first_ + 1. With a window of 6, cell 7 reuses the slot of cell
  // 1, and this bound holds it back until cell 1 has been given to done_.
  while (!last_read_ && read_ - first_ + 1 < static_cast<int>(ring_.size())) {
    Slot& s = slot_of(read_ + 1);
    if (!next_(s.cell)) {
      last_read_ = true;
      return;
    }
    ++read_;
    std::lock_guard<std::mutex> lk(m_);
    s.units = member_units(s.cell, plan_);
    s.handed = 0;
    s.finished = 0;
    s.failed = -1;
    s.error = nullptr;
    // Sized for all members even when only one is run: finish_done fills in the others.
    s.results.assign(static_cast<std::size_t>(plan_.members()), MemberCell{});
  }
}

MemberSchedule::Pairs MemberSchedule::take(int n) {
  {
    std::lock_guard<std::mutex> lk(m_);
    if (failed_) return {};
  }
  for (int c = first_; c <= read_; ++c) {
    Slot& s = slot_of(c);
    if (s.handed == s.units) continue;
    // A batch never spans two cells. With 10 units, 8 handed and n = 4, it holds 2, and the next
    // call goes on with the following cell.
    const Pairs p{&s.cell, s.handed, std::min(n, s.units - s.handed)};
    s.handed += p.count;
    return p;
  }
  return {};
}

void MemberSchedule::result(int cell, int member, const MemberCell& r,
                            const std::exception_ptr& error) {
  {
    std::lock_guard<std::mutex> lk(m_);
    Slot& s = slot_of(cell);
    if (error) {
      // Keeps the lowest failing member whatever the order of arrival: if 7 fails and then 3,
      // member 3 is reported.
      if (s.failed < 0 || member < s.failed) {
        s.failed = member;
        s.error = error;
      }
      failed_ = true;
    } else {
      s.results[static_cast<std::size_t>(member)] = r;
    }
    // Failures count too, or finish_done would wait forever for the failed cell.
    ++s.finished;
  }
  cv_.notify_all();
}

bool MemberSchedule::finish_done() {
  bool any = false;
  while (first_ <= read_) {
    Slot& s = slot_of(first_);
    {
      // Done when every member handed is, and all are handed or a failure
      // stopped the handing out (the failing pair is then in this cell:
      // the cells after it were not begun).
      std::lock_guard<std::mutex> lk(m_);
      if (s.finished != s.handed || (s.handed != s.units && !failed_)) return any;
      if (s.error) std::rethrow_exception(member_error(s.error, s.failed, s.cell));
    }
    // A cell run once has its single result copied to every other member; for a cell with all
    // members run the range is empty.
    std::fill(s.results.begin() + s.units, s.results.end(), s.results.front());
    // Called without the lock, so workers can deliver results of other cells meanwhile. first_
    // moves on only afterwards, which keeps the slot from being reused while done_ reads it.
    done_(s.cell, s.results);
    ++first_;
    any = true;
  }
  return any;
}

void MemberSchedule::wait(std::chrono::microseconds pause) {
  std::unique_lock<std::mutex> lk(m_);
  // A result may arrive just before the wait begins and its notification be missed. The time limit
  // bounds that delay, and an early wake-up does no harm because the caller checks again.
  cv_.wait_for(lk, pause);
}

void run_members(const MemberRun& run, const NextCell& next, const CellDone& done) {
  // Declared before the pool, whose workers call into it, so that it is destroyed after the pool.
  // With 4 threads, up to 10 cells are under way and about 8 pairs queued.
  MemberSchedule schedule(run.plan, cells_under_way(run.threads, 1), next, done);
  MemberPool pool(run.p, run.climate, run.plan, run.threads, run.records,
                  [&](int cell, int member, const MemberCell& r, const std::exception_ptr& e) {
                    schedule.result(cell, member, r, e);
                  });
  // A few pairs queued ahead of the workers.
  const int queue = 2 * run.threads;
  try {
    for (;;) {
      schedule.read_ahead();
      if (schedule.finished()) break;
      // The room is measured again after each batch, because workers take pairs while others are
      // being added.
      for (int room = queue - pool.queued(); room > 0; room = queue - pool.queued()) {
        const MemberSchedule::Pairs pairs = schedule.take(room);
        if (pairs.count == 0) break;
        for (int m = pairs.first; m < pairs.first + pairs.count; ++m) pool.add(*pairs.cell, m);
      }
      // Waits only when no cell could be given out; otherwise slots have come free and reading
      // ahead can go on at once.
      if (!schedule.finish_done()) schedule.wait(std::chrono::milliseconds(20));
    }
  } catch (...) {
    // Reached by errors of `next` and `done` as well as of a failed member; the pool is stopped
    // before the error goes on to the caller.
    pool.stop();
    throw;
  }
  pool.stop();
}

}  // namespace lysim::ensemble
