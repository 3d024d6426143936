#pragma once
// The members of an ensemble, run: every member is the run with its values,
// and a member's cell is that cell's record with the member's values
// written into its columns, simulated exactly as a plain run of a design
// file holding those values would simulate it. Members write none of the
// run's text files; only the cell's map values are kept, and of them only
// what the statistics need.
//
// The unit of work is a member of a cell: MemberSimulator runs one on the
// calling thread (no file, no lock), MemberPool hands them to the run's
// worker pool, and run_members hands out every pair of a cell and a member,
// cells read once in the order of the design file, and gives each cell's
// members back in cell order.
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "ensemble/parameters.hpp"
#include "input/climate_source.hpp"
#include "input/design_record.hpp"
#include "input/record_lines.hpp"
#include "input/record_selection.hpp"
#include "layout/layout.hpp"
#include "output/cell_output.hpp"
#include "run/cell_pool.hpp"
#include "run/report_selection.hpp"
#include "state/run_parameters.hpp"
#include "state/simulation_state.hpp"

namespace lysim::ensemble {

// A record's lines as the design file holds them, served from the first
// line again at each read, with the file's name and line numbers: a
// problem of a member's record is located where a design file holding the
// member's values would have it.
class RecordText final : public layout::LineSource {
 public:
  RecordText() = default;
  // The next record of `design`: its first line and as many continuation
  // lines as its layer count gives.
  static RecordText read(layout::LineSource& design);

  std::string_view next(std::string_view what = {}) override;
  bool at_end() override { return next_ >= lines_.size(); }
  int line_number() const override { return before_ + static_cast<int>(next_); }
  const std::string& name() const override { return name_; }
  void rewind() { next_ = 0; }
  std::vector<std::string>& lines() { return lines_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::string name_;
  int before_ = 0;  // the file's line before the record
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// A change of one field of a cell's record: `number` is the field's new
// value, or a multiplier of the value the record holds.
struct FieldChange {
  const design::Field* field = nullptr;
  int layer = 0;  // 1..20 for a layer field
  Kind kind = Kind::value;
  double number = 0;
};

// The value a change gives a field that holds `read` (32-bit, as the
// record's reader keeps it): the number, or read x number, rounded once
// to 32 bits. The record's text then holds it as a design file would
// (design::real_field_text), which may round it again to what ten columns
// hold.
float changed_value(const FieldChange& c, float read);

// Writes the changes into the record's lines: each field's ten columns
// hold the changed value of the value `read` holds, as design::write_record
// writes a value (a line shorter than the field is filled with blanks).
void write_changes(std::vector<std::string>& lines, const design::Record& read,
                   std::span<const FieldChange> changes);

// A cell of the run as the ensemble needs it, read once: its place in the
// run (from 1), the number of its record in the design file, the record's
// text and values, and the parameters (indices into the table) that apply
// to it.
struct EnsembleCell {
  int cell = 0, record = 0;
  RecordText text;
  design::Record read;
  std::vector<int> parameters;
};

// Reads the next record of `design` as cell `place` of the run (record
// number `record`), with the parameters that apply to it: those for every
// cell and those of its land class `land_class` (0: none). A record that
// does not pass the checks throws InputError.
EnsembleCell read_ensemble_cell(layout::LineSource& design, int place, int record,
                                const std::vector<Parameter>& parameters, int land_class);

// What the statistics keep of a member's cell.
struct MemberCell {
  std::array<float, kMapQuantities> mean{};  // multi-year means, mm/yr (as the maps' _mean)
  float window_max = 0;                      // largest window mean of the limit quantity, mm/yr
  bool liner = false;                        // a layer of the profile is a liner
  int first_year = 0, last_year = 0;         // the climate years reported
};

// The numbers of every member: numbers[m][k] is member m's number of
// parameter k (a value or a multiplier, as the parameter's kind).
struct MemberPlan {
  const std::vector<Parameter>* parameters = nullptr;
  std::vector<std::vector<double>> numbers;
  int limit_quantity = -1;  // kMapPrecipitation..kMapStorageChange; -1: no limit
  int window = 0;           // years of the limit's window
  int members() const { return static_cast<int>(numbers.size()); }
};

// What the statistics keep of a member's map values.
MemberCell reduce_member(const CellMapValues& v, const MemberPlan& plan);

// The record of member `member` of `cell`: its lines with the member's
// values written in (the cell's own record when no parameter applies to
// it), checked as a run checks its records before the first cell. A record
// that does not pass throws InputError naming its line and field.
RecordLines member_record(const EnsembleCell& cell, const MemberPlan& plan, int member);

// One member of one cell at a time, on a state of its own, on the calling
// thread: the unit of work of an ensemble.
class MemberSimulator {
 public:
  // `p` collects the map values (collect_map_values); `p` and `climate` are
  // kept by the caller. Each cell's weather is the one `climate` gives it.
  MemberSimulator(const RunParameters& p, const ClimateSource& climate);
  ~MemberSimulator();
  MemberSimulator(const MemberSimulator&) = delete;
  MemberSimulator& operator=(const MemberSimulator&) = delete;

  // The map values of member `member` of `cell` (member_record).
  const CellMapValues& simulate(const EnsembleCell& cell, const MemberPlan& plan, int member);

 private:
  const ClimateSource& climate_;
  std::unique_ptr<SimulationState> s_;
  CellOutput out_;
};

// The members handed to it run on the workers of the run's worker pool
// (CellPool), each member of a cell a task of its own: its record made on
// the calling thread, what the statistics keep of it given to `done` on the
// worker's thread (or at once, on the calling thread, with the error of a
// record that does not pass the checks).
class MemberPool {
 public:
  using Done = std::function<void(int cell, int member, const MemberCell& result,
                                  const std::exception_ptr& error)>;
  // `records`: the records that are the run's cells (null: the first);
  // `changed` as CellPool's. What the arguments point to is kept by the
  // caller.
  MemberPool(const RunParameters& p, const ClimateSource& climate, const MemberPlan& plan,
             int threads, const NumberRanges* records, Done done,
             std::function<void()> changed = {});
  void add(const EnsembleCell& cell, int member);
  int queued() { return pool_.queued(); }
  // Drops the members not started (the workers end after their running one).
  void drop() { pool_.drop(); }
  void stop() { pool_.stop(); }

 private:
  const MemberPlan& plan_;
  const Done done_;
  ReportSelection no_report_;  // members write no report
  CellPool pool_;
};

// The members a cell runs: all of them, or one when no parameter applies
// to it (it is the same in every member).
inline int member_units(const EnsembleCell& cell, const MemberPlan& plan) {
  return cell.parameters.empty() ? 1 : plan.members();
}

// A pair's error with the member and the cell named.
std::exception_ptr member_error(const std::exception_ptr& e, int member, const EnsembleCell& cell);

// The changes member `member` makes to `cell`.
std::vector<FieldChange> member_changes(const EnsembleCell& cell, const MemberPlan& plan,
                                        int member);

// The next cell of the run, in order (false: none left); called on the
// calling thread.
using NextCell = std::function<bool(EnsembleCell& cell)>;
// A cell with all its members, in cell order, on the calling thread:
// members[m] is member m's.
using CellDone = std::function<void(const EnsembleCell& cell, std::vector<MemberCell>& members)>;

// The pairs of a cell and a member in their order (cells in the order of
// the design file, members in order within a cell), handed out and their
// results gathered: the cells under way are read ahead up to a window, the
// pairs handed out in order, and each cell given to `done` when all its
// members are done, in cell order. The first failing pair in that order
// stops the handing out and is thrown at its cell's turn, so that the error
// reported does not depend on who ran which pair. result() may be called
// from any thread; the rest from the thread that runs the schedule.
class MemberSchedule {
 public:
  MemberSchedule(const MemberPlan& plan, int window, NextCell next, CellDone done);

  // Reads the next cells, up to the window.
  void read_ahead();
  // Every cell read and given to `done`.
  bool finished() const { return last_read_ && first_ > read_; }

  // Up to `n` next pairs to hand out, of one cell (count 0: none now).
  struct Pairs {
    const EnsembleCell* cell = nullptr;
    int first = 0, count = 0;
  };
  Pairs take(int n);

  // Cell `cell` has been read and is not yet done.
  bool under_way(int cell) const { return cell >= first_ && cell <= read_; }
  // A pair done, or failed with `error`.
  void result(int cell, int member, const MemberCell& r, const std::exception_ptr& error);

  // Gives the cells done, oldest first, to `done`; throws the error of the
  // first failing pair at its cell's turn. True when it gave one.
  bool finish_done();
  // Waits until a result comes, or `pause` has passed.
  void wait(std::chrono::microseconds pause);

 private:
  struct Slot {
    EnsembleCell cell;
    std::vector<MemberCell> results;
    int units = 0, handed = 0;  // members to run, handed out
    int finished = 0;           // members done (under m_)
    int failed = -1;            // the lowest member that failed (under m_)
    std::exception_ptr error;
  };
  Slot& slot_of(int cell) { return ring_[static_cast<std::size_t>((cell - 1) % ring_.size())]; }

  const MemberPlan& plan_;
  const NextCell next_;
  const CellDone done_;
  std::vector<Slot> ring_;    // cell c under way in ring_[(c - 1) % window]
  int first_ = 1, read_ = 0;  // the oldest cell under way, the cells read
  bool last_read_ = false;
  std::mutex m_;
  std::condition_variable cv_;
  bool failed_ = false;  // a pair failed: no more are handed out (under m_)
};

// What an ensemble's members run with: the run's parameters (collecting
// the map values), its climate source and design file, the members'
// numbers, the threads of each process and the records that are the cells
// (null: the first).
struct MemberRun {
  const RunParameters& p;
  const ClimateSource& climate;
  std::string design_path;
  const MemberPlan& plan;
  int threads = 1;
  const NumberRanges* records = nullptr;
};

// Runs every pair: the cells from `next`, each with all its members to
// `done` in cell order. A cell to which no parameter applies is the same in
// every member: it is run once.
using MemberExecutor =
    std::function<void(const MemberRun& run, const NextCell& next, const CellDone& done)>;

// The cells read and not yet done at most, each with a result per member:
// 2 x threads + 2 on one process; over MPI processes 4 x threads x
// processes, 16 or more.
inline int cells_under_way(int threads, int processes) {
  return processes > 1 ? std::max(4 * threads * processes, 16) : 2 * threads + 2;
}

// The executor of one process: every pair on `run.threads` workers of a
// MemberPool, at most cells_under_way(threads, 1) cells read and not yet
// done at any time.
void run_members(const MemberRun& run, const NextCell& next, const CellDone& done);

}  // namespace lysim::ensemble
