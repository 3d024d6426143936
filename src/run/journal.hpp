#pragma once
// The journal of a run under way: a small text file in the run folder that
// says how many cells are complete and how long every output file was at
// that point, with a fingerprint of everything that decides the output
// bytes. Outputs are on the disk before the journal says so, and the
// journal is replaced atomically, so that a run ended by any means (a
// signal, kill -9, power loss) leaves outputs and a journal that agree: the
// outputs hold at least the journal's lengths, and what lies beyond them is
// written again by a resumed run.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/cell.hpp"
#include "run/map_values_file.hpp"
#include "run/run_files.hpp"

namespace lysim {

// 64-bit FNV-1a of `n` bytes, continued from `h` (kHashStart at the first
// bytes): enough to tell a changed file from the same one (it guards
// against mistakes, not against forgery).
inline constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ULL;
std::uint64_t hash_bytes(std::uint64_t h, const char* data, std::size_t n);

// ": " and the system's text of the error number `err`; empty for 0.
std::string errno_text(int err);

// Puts the data of the file open as `fd` on the disk; throws InputError
// naming `path` when it cannot. A device or pipe (say /dev/null, to drop a
// file) cannot be synchronised and need not be.
void sync_to_disk(int fd, const std::string& path);

// What decides the output bytes of a run, item by item: a name ("the soil
// and design file 'DESIGN.DAT'", "the cell count") and a value (a file's
// size and content hash, a number, an option).
struct Fingerprint {
  std::vector<std::pair<std::string, std::string>> items;
  void add(const std::string& name, const std::string& value) { items.emplace_back(name, value); }
  // Adds the file at `path` as `name` by its size and a hash of its
  // content; throws InputError when it cannot be read.
  void add_file(const std::string& name, const std::string& path);
};

// The fingerprint of a run: the run parameter file, the files of the climate
// source and the soil and design file by content, the cell count and the
// report selection.
Fingerprint run_fingerprint(const RunParameters& p, const RunFiles& files,
                            const std::string& report_selection);

// The first item that differs between the fingerprint of the stopped run
// and the one now, described for a message ("the cell count changed (40,
// now 30)", "the soil and design file 'DESIGN.DAT' changed"); empty when
// they agree.
std::string fingerprint_difference(const Fingerprint& then, const Fingerprint& now);

struct JournalState {
  Fingerprint fingerprint;
  int cells_total = 0;
  int cells_complete = 0;
  std::array<std::uint64_t, kOutputFiles> lengths{};  // output files, fixed order
  // The hash of each output's bytes up to its length (ContentHash); none
  // in a journal of an earlier lysim, whose outputs are then taken as
  // they are.
  std::optional<std::array<std::uint64_t, kOutputFiles>> hashes;
  BalanceWatch watch;  // of the cells complete
  // The map values kept for the cells complete, when the run writes maps.
  std::optional<MapValuesMark> map_values;
};

// The journal's path in the run folder `dir`, and the path of the file a
// new journal is written to before it replaces the journal.
std::string journal_path(const std::string& dir);
std::string journal_temp_path(const std::string& dir);

// The journal in `dir`, if there is one. A journal that cannot be read or
// understood throws InputError naming it.
std::optional<JournalState> read_journal(const std::string& dir);

// Replaces the journal in `dir` atomically (a temporary file on the disk,
// then renamed over the journal). Throws InputError when it cannot.
void write_journal(const std::string& dir, const JournalState& state);

// Removes the journal of a run that ended normally (and the file of a new
// journal left by a run killed while writing it).
void remove_journal(const std::string& dir);

// The journal kept by a run: after each batch of cells written (every
// `interval` at most, and when the run stops), the output files are flushed
// and put on the disk, their lengths taken, and the journal replaced.
class RunJournal {
 public:
  // `start` holds the fingerprint, the cell count and the state the run
  // begins from; `files` the outputs, open.
  // `map_values`: the file of the map values, when the run writes maps.
  RunJournal(std::string dir, JournalState start, std::chrono::duration<double> interval,
             RunFiles& files, const RunParameters& p, MapValuesFile* map_values = nullptr);
  ~RunJournal();
  RunJournal(const RunJournal&) = delete;
  RunJournal& operator=(const RunJournal&) = delete;

  // Called after each cell written: records when the interval has passed
  // since the last record.
  void cell_written(int cells_complete, const BalanceWatch* watch);
  // Records the present state now: flushes the outputs and the map values
  // (a failed write throws InputError naming the file), puts them on the
  // disk, and replaces the journal. An output whose length is not what the
  // run wrote (another program wrote or cut it) throws InputError naming it.
  void record(int cells_complete, const BalanceWatch* watch);
  const JournalState& state() const { return state_; }

 private:
  std::string dir_;
  JournalState state_;
  std::chrono::duration<double> interval_;
  std::chrono::steady_clock::time_point last_;
  RunFiles& files_;
  const RunParameters& p_;
  MapValuesFile* map_values_;
  std::array<std::string, kOutputFiles> paths_;
  std::array<int, kOutputFiles> fds_;  // the outputs, for fsync and their lengths
};

}  // namespace lysim
