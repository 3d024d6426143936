// Members of an ensemble: the records with their values, the simulation of
// one member's cell, and the threads that run every pair.
#include "ensemble/members.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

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
  for (std::size_t k = 0; k < parameters.size(); ++k)
    if (!parameters[k].land_class || *parameters[k].land_class == land_class)
      cell.parameters.push_back(static_cast<int>(k));
  return cell;
}

float changed_value(const FieldChange& c, float read) {
  return c.kind == Kind::value ? static_cast<float>(c.number)
                               : static_cast<float>(static_cast<double>(read) * c.number);
}

void write_changes(std::vector<std::string>& lines, const design::Record& read,
                   std::span<const FieldChange> changes) {
  for (const FieldChange& c : changes) {
    const design::Place at = design::place_of(*c.field, c.layer);
    const float was = static_cast<float>(design::value(*c.field, read, c.layer));
    std::string& line = lines[static_cast<std::size_t>(at.line)];
    if (line.size() < static_cast<std::size_t>(at.last))
      line.resize(static_cast<std::size_t>(at.last), ' ');
    line.replace(static_cast<std::size_t>(at.first - 1), design::kFieldWidth,
                 design::real_field_text(changed_value(c, was)));
  }
}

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

MemberSimulator::MemberSimulator(const RunParameters& p, const ClimateSource& climate)
    : climate_(climate), s_(std::make_unique<SimulationState>()) {
  s_->run = &p;
}

MemberSimulator::~MemberSimulator() = default;

const CellMapValues& MemberSimulator::simulate(const EnsembleCell& cell,
                                               std::span<const FieldChange> changes) {
  edited_ = cell.text;
  write_changes(edited_.lines(), cell.read, changes);
  if (!changes.empty()) {
    // The record with the member's values is checked as a run checks its
    // records before the first cell.
    const DesignRecordRead r = read_design_record(edited_);
    if (!r.problems.empty())
      throw InputError(r.problems.front() +
                       " (the record with the member's values does not pass the checks of a run)");
    edited_.rewind();
  }
  SimulationState& s = *s_;
  out_.clear();
  s.calendar.cell_ordinal = cell.cell;
  s.calendar.record = cell.record;
  const std::shared_ptr<const ClimateData> weather = climate_.weather({cell.cell, cell.record});
  simulate_cell(s, *weather, edited_, out_, nullptr, false);
  return out_.maps;
}

MemberCell MemberSimulator::reduce(const CellMapValues& v, const MemberPlan& plan) const {
  MemberCell m;
  for (int q = 1; q <= kMapQuantities; ++q) m.mean[static_cast<std::size_t>(q - 1)] = v.mean[q];
  m.liner = v.has_liner;
  m.first_year = v.years > 0 ? v.climate_year[1] : 0;
  m.last_year = v.years > 0 ? v.climate_year[v.years] : 0;
  if (plan.limit_quantity > 0) {
    std::vector<float> yearly;
    for (int y = 1; y <= v.years; ++y) yearly.push_back(v.annual[y][plan.limit_quantity]);
    m.window_max = static_cast<float>(stats::largest_window_mean(yearly, plan.window).mean);
  }
  return m;
}

namespace {

// A pair's error, with the member named.
std::exception_ptr member_error(int member, const EnsembleCell& cell) {
  try {
    throw;
  } catch (const InputError& e) {
    return std::make_exception_ptr(InputError("member " + std::to_string(member + 1) + ", cell " +
                                              std::to_string(cell.cell) + " (record " +
                                              std::to_string(cell.record) + "): " + e.what()));
  } catch (...) {
    return std::current_exception();
  }
}

// A cell under way: its members handed out in order.
struct Slot {
  EnsembleCell cell;
  std::vector<MemberCell> results;
  int units = 0;      // members run: 1 when no parameter applies to the cell
  int handed = 0;     // members handed to a worker
  int remaining = 0;  // members not done
  int failed = -1;    // the lowest member that failed
  std::exception_ptr error;
};

void run_serial(const RunParameters& p, const ClimateSource& climate, const MemberPlan& plan,
                const NextCell& next, const CellDone& done) {
  MemberSimulator sim(p, climate);
  std::vector<MemberCell> results(static_cast<std::size_t>(plan.members()));
  EnsembleCell cell;
  while (next(cell)) {
    const int units = cell.parameters.empty() ? 1 : plan.members();
    for (int m = 0; m < units; ++m) {
      try {
        results[static_cast<std::size_t>(m)] =
            sim.reduce(sim.simulate(cell, member_changes(cell, plan, m)), plan);
      } catch (...) {
        std::rethrow_exception(member_error(m, cell));
      }
    }
    std::fill(results.begin() + units, results.end(), results.front());
    done(cell, results);
  }
}

}  // namespace

void run_members(const RunParameters& p, const ClimateSource& climate, const MemberPlan& plan,
                 int threads, const NextCell& next, const CellDone& done) {
  if (threads <= 1) return run_serial(p, climate, plan, next, done);
  const std::size_t window = 2 * static_cast<std::size_t>(threads) + 2;
  std::mutex m;
  std::condition_variable work, finished;
  std::deque<std::unique_ptr<Slot>> slots;
  bool stop = false, last_read = false;

  auto worker = [&](MemberSimulator& sim) {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      Slot* slot = nullptr;
      work.wait(lock, [&] {
        if (stop) return true;
        for (auto& s : slots)
          if (s->handed < s->units) {
            slot = s.get();
            return true;
          }
        return last_read;
      });
      if (stop || slot == nullptr) return;
      const int member = slot->handed++;
      lock.unlock();
      MemberCell result;
      std::exception_ptr error;
      try {
        result =
            sim.reduce(sim.simulate(slot->cell, member_changes(slot->cell, plan, member)), plan);
      } catch (...) {
        error = member_error(member, slot->cell);
      }
      lock.lock();
      if (error) {
        if (slot->failed < 0 || member < slot->failed) {
          slot->failed = member;
          slot->error = error;
        }
      } else {
        slot->results[static_cast<std::size_t>(member)] = result;
      }
      if (--slot->remaining == 0) finished.notify_all();
    }
  };

  // The workers' states first: a state that cannot be had fails before any cell.
  std::vector<std::unique_ptr<MemberSimulator>> sims;
  sims.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) sims.push_back(std::make_unique<MemberSimulator>(p, climate));
  std::vector<std::thread> pool;
  auto end_workers = [&] {
    {
      std::lock_guard<std::mutex> lock(m);
      stop = true;
    }
    work.notify_all();
    for (std::thread& t : pool) t.join();
    pool.clear();
  };
  for (int t = 0; t < threads; ++t)
    pool.emplace_back(worker, std::ref(*sims[static_cast<std::size_t>(t)]));
  try {
    for (;;) {
      // Cells read ahead, up to the window.
      for (;;) {
        {
          std::lock_guard<std::mutex> lock(m);
          if (last_read || slots.size() >= window) break;
        }
        auto slot = std::make_unique<Slot>();
        const bool more = next(slot->cell);
        std::lock_guard<std::mutex> lock(m);
        if (!more) {
          last_read = true;
          break;
        }
        slot->units = slot->cell.parameters.empty() ? 1 : plan.members();
        slot->remaining = slot->units;
        slot->results.resize(static_cast<std::size_t>(plan.members()));
        slots.push_back(std::move(slot));
      }
      work.notify_all();
      std::unique_ptr<Slot> front;
      {
        std::unique_lock<std::mutex> lock(m);
        if (slots.empty() && last_read) break;
        finished.wait(lock, [&] { return slots.front()->remaining == 0; });
        front = std::move(slots.front());
        slots.pop_front();
      }
      if (front->error) std::rethrow_exception(front->error);
      std::fill(front->results.begin() + front->units, front->results.end(),
                front->results.front());
      done(front->cell, front->results);
    }
  } catch (...) {
    end_workers();
    throw;
  }
  end_workers();
}

}  // namespace lysim::ensemble
