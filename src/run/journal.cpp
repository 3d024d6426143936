// The journal of a run under way: reading, atomic replacing, and the
// records kept after each batch of cells written.
#include "run/journal.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/errors.hpp"
#include "base/paths.hpp"
#include "input/run_parameter_file.hpp"

namespace lysim {
namespace {

// Lets a stopped run go on from its last complete batch of cells. A text file of "key: value"
// lines holds the progress, and read_journal turns it back into the JournalState that
// write_journal wrote. RunJournal carries that state through the run: cell_written waits for the
// interval, record puts the outputs on the disk, measures them and then has the journal replaced,
// in that order, so the journal does not run ahead of the outputs. The fingerprint functions
// reduce the inputs to named texts, which are compared by position to find what changed between
// two runs.
constexpr const char* kJournalName = "lysim.journal";
// Version 2 added the map values, version 3 the hash after each length;
// a journal of version 1 has neither, one of version 2 no hashes.
constexpr const char* kFirstLine = "lysim journal 3";
constexpr const char* kFirstLineV2 = "lysim journal 2";
constexpr const char* kFirstLineV1 = "lysim journal 1";

// Pads with zeros to 16 digits, since read_hex64 refuses any other length: 255 becomes
// 00000000000000ff.
std::string hex64(std::uint64_t x) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, x);
  return buf;
}

// 16 hexadecimal digits, as hex64 writes them.
bool read_hex64(const std::string& text, std::uint64_t& x) {
  // The check comes before strtoull because that would also take blanks, a sign, a 0x prefix or
  // trailing text. Sixteen digits fill 64 bits exactly, so the conversion cannot overflow.
  if (text.size() != 16 || text.find_first_not_of("0123456789abcdef") != std::string::npos)
    return false;
  x = std::strtoull(text.c_str(), nullptr, 16);
  return true;
}

// Hexadecimal notation keeps every bit of a float, so 0.5 is written as 0x1p-1 and strtof gives
// back the same number. Decimal text of few digits would round it.
std::string hex_float(float x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%a", static_cast<double>(x));
  return buf;
}

// The order of these five fields is the one read_worst expects.
std::string worst_text(const BalanceWatch::Worst& w) {
  return hex_float(w.ratio) + " " + hex_float(w.balance) + " " + std::to_string(w.cell_number) +
         " " + std::to_string(w.year) + " " + std::to_string(w.record);
}

// Takes the two floats as words and converts them with strtof, which understands the notation of
// hex_float. A word with anything left over after the number makes the whole line fail.
bool read_worst(std::istringstream& in, BalanceWatch::Worst& w) {
  std::string ratio, balance;
  if (!(in >> ratio >> balance >> w.cell_number >> w.year >> w.record)) return false;
  char* end = nullptr;
  w.ratio = std::strtof(ratio.c_str(), &end);
  if (*end != '\0') return false;
  w.balance = std::strtof(balance.c_str(), &end);
  return *end == '\0';
}

}  // namespace

std::string errno_text(int err) { return err != 0 ? std::string(": ") + std::strerror(err) : ""; }

// The cast keeps bytes from 0x80 up positive; with a signed char they would extend into the high
// bits and change the hash. Hashing in pieces, each continued from the last result, gives the same
// value as hashing at once, and n = 0 returns h unchanged.
std::uint64_t hash_bytes(std::uint64_t h, const char* data, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= 0x100000001b3ULL;
  }
  return h;
}

// EINVAL and EROFS are the answers of fsync for a descriptor that does not support synchronising,
// so they count as done. The descriptor stays open on failure too; closing it is left to the
// caller.
void sync_to_disk(int fd, const std::string& path) {
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
    throw InputError(path + ": putting the file on the disk failed" + errno_text(errno));
}

void Fingerprint::add_file(const std::string& name, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError("cannot read " + name + " (" + path + ")" + errno_text(errno));
  std::uint64_t h = kHashStart, size = 0;
  char buf[1 << 16];
  // The last, short read sets the fail state but gcount still tells its bytes, so they are hashed
  // before the loop ends. A file of 70000 bytes comes as 65536 and then 4464.
  while (in) {
    in.read(buf, sizeof buf);
    const auto n = static_cast<std::size_t>(in.gcount());
    h = hash_bytes(h, buf, n);
    size += n;
  }
  // Reaching the end also stops the loop; only bad() tells a read error from it.
  if (in.bad()) throw InputError("cannot read " + name + " (" + path + ")");
  char value[64];
  // fingerprint_difference recognises a file's value by the text ", hash " in it, so the two must
  // change together.
  std::snprintf(value, sizeof value, "%" PRIu64 " bytes, hash %016" PRIx64, size, h);
  add(name, value);
}

Fingerprint run_fingerprint(const RunParameters& p, const RunFiles& files,
                            const std::string& report_selection) {
  // The order of the items matters, since two fingerprints are compared place by place. File names
  // are part of the item names, so a renamed file shows as a difference even when its content is
  // the same.
  Fingerprint f;
  auto file = [&](const std::string& role, const std::string& name) {
    f.add_file("the " + role + " '" + name + "'", join_path(files.dir, name));
  };
  file("run parameter file", kRunParameterFile);
  for (const ClimateFile& c : files.climate->files())
    f.add_file("the " + c.role + " '" + c.name + "'", c.path);
  file("soil and design file", p.design_file_name);
  f.add("the cell count", std::to_string(p.cell_count));
  f.add("the report selection", report_selection);
  return f;
}

std::string fingerprint_difference(const Fingerprint& then, const Fingerprint& now) {
  const auto& a = then.items;
  const auto& b = now.items;
  // Stops at the first place that differs. An item inserted in the middle is therefore reported by
  // what it displaced: with A, C then and A, B, C now, the answer is "C is now B".
  for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
    if (i >= a.size()) return b[i].first + " is new";
    if (i >= b.size()) return a[i].first + " is gone";
    if (a[i].first != b[i].first) return a[i].first + " is now " + b[i].first;
    if (a[i].second != b[i].second) {
      // A file says only that it changed; a value says from what to what.
      if (a[i].second.find(", hash ") != std::string::npos) return a[i].first + " changed";
      return a[i].first + " changed (" + a[i].second + ", now " + b[i].second + ")";
    }
  }
  return {};
}

std::string journal_path(const std::string& dir) { return join_path(dir, kJournalName); }
// In the same folder as the journal, because rename replaces a file atomically only within one
// file system.
std::string journal_temp_path(const std::string& dir) { return journal_path(dir) + ".new"; }

std::optional<JournalState> read_journal(const std::string& dir) {
  const std::string path = journal_path(dir);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A missing journal means there is nothing to resume. Any other failure to open it, such as
    // missing permission, must throw, or a run that could be resumed would look like a new one.
    if (errno == ENOENT || !std::filesystem::exists(path)) return std::nullopt;
    throw InputError("cannot read the journal '" + path + "'" + errno_text(errno));
  }
  JournalState s;
  std::string line;
  int line_number = 0, lengths = 0;
  bool ended = false, version1 = false, version2 = false;
  // Captures the line number by reference, so the message names the line last read; for an empty
  // file that is 0.
  auto bad = [&]() -> InputError {
    return InputError(path + ":" + std::to_string(line_number) +
                      ": not a journal of this program, or damaged; remove it to start the run "
                      "again");
  };
  while (std::getline(in, line)) {
    ++line_number;
    if (line_number == 1) {
      version1 = line == kFirstLineV1;
      version2 = line == kFirstLineV2;
      if (line != kFirstLine && !version1 && !version2) throw bad();
      // Having the array marks the journal as version 3: the length lines below then require a
      // hash. For older versions it stays empty.
      if (!version1 && !version2) s.hashes.emplace();
      continue;
    }
    // Nothing may follow the end line, and the check after the loop demands that line, so a
    // journal cut short is refused.
    if (ended) throw bad();
    // Only the first ": " separates the key, so a value may contain the same characters again.
    const auto colon = line.find(": ");
    if (colon == std::string::npos) {
      if (line != "end") throw bad();
      ended = true;
      continue;
    }
    const std::string key = line.substr(0, colon);
    const std::string value = line.substr(colon + 2);
    std::istringstream v(value);
    bool ok = true;
    if (key == "fingerprint") {
      // A tab parts name and value because names contain blanks and quotes.
      const auto tab = value.find('\t');
      if (tab == std::string::npos) throw bad();
      s.fingerprint.add(value.substr(0, tab), value.substr(tab + 1));
    } else if (key == "cells total") {
      ok = static_cast<bool>(v >> s.cells_total);
    } else if (key == "cells complete") {
      ok = static_cast<bool>(v >> s.cells_complete);
    } else if (key == "length") {
      // The bound is tested first, so one length line too many is refused before it could be
      // stored past the array. The lines carry no file name: the n-th belongs to the n-th output
      // file.
      ok = lengths < kOutputFiles && static_cast<bool>(v >> s.lengths[lengths]);
      if (ok && s.hashes) {
        std::string hash;
        ok = static_cast<bool>(v >> hash) && read_hex64(hash, (*s.hashes)[lengths]);
      }
      ++lengths;
    } else if (key == "worst reported year") {
      ok = read_worst(v, s.watch.reported);
    } else if (key == "worst warm-up year") {
      ok = read_worst(v, s.watch.warm_up);
    } else if (key == "cell years") {
      ok = static_cast<bool>(v >> s.watch.cell_years);
    } else if (key == "map values" && !version1 && !s.map_values) {
      MapValuesMark m;
      std::string hash;
      ok = static_cast<bool>(v >> m.length >> hash) && read_hex64(hash, m.hash);
      s.map_values = m;
    } else {
      ok = false;
    }
    if (!ok) throw bad();
  }
  // Catches what no single line shows: a missing end, too few lengths, or counts that contradict
  // each other, such as 41 cells complete of 40.
  if (!ended || lengths != kOutputFiles || s.cells_complete < 0 || s.cells_complete > s.cells_total)
    throw bad();
  return s;
}

// The new text is written and synchronised under the temporary name first. A failure up to the
// rename leaves the old journal untouched, and the next call truncates whatever the temporary file
// holds.
void write_journal(const std::string& dir, const JournalState& s) {
  std::string text = std::string(kFirstLine) + "\n";
  // Neither part may contain a line break, nor the name a tab, or the reader would split the line
  // at the wrong place.
  for (const auto& [name, value] : s.fingerprint.items)
    text += "fingerprint: " + name + "\t" + value + "\n";
  text += "cells total: " + std::to_string(s.cells_total) + "\n";
  text += "cells complete: " + std::to_string(s.cells_complete) + "\n";
  // The first line promises version 3, whose reader refuses a length without a hash. A state that
  // has none gets the hash of no bytes, which fits lengths of 0.
  for (std::size_t i = 0; i < s.lengths.size(); ++i)
    text += "length: " + std::to_string(s.lengths[i]) + " " +
            hex64(s.hashes ? (*s.hashes)[i] : ContentHash::of_nothing()) + "\n";
  text += "worst reported year: " + worst_text(s.watch.reported) + "\n";
  text += "worst warm-up year: " + worst_text(s.watch.warm_up) + "\n";
  text += "cell years: " + std::to_string(s.watch.cell_years) + "\n";
  if (s.map_values)
    text += "map values: " + std::to_string(s.map_values->length) + " " +
            hex64(s.map_values->hash) + "\n";
  text += "end\n";

  const std::string path = journal_path(dir);
  const std::string temp = journal_temp_path(dir);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw InputError("cannot write the journal '" + temp + "'" + errno_text(errno));
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // Interrupted by a signal before any byte was written, so the same part is tried again. A
    // short write just advances `done`.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Kept before close, which may overwrite errno.
      const int err = errno;
      ::close(fd);
      throw InputError("cannot write the journal '" + temp + "'" + errno_text(err));
    }
    done += static_cast<std::size_t>(n);
  }
  try {
    sync_to_disk(fd, temp);
  } catch (...) {
    ::close(fd);
    throw;
  }
  // The rename happens only when close reports no error, since close may be the first to tell of a
  // failed write.
  if (::close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0)
    throw InputError("cannot replace the journal '" + path + "'" + errno_text(errno));
  // The rename itself is on the disk once the folder is.
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The journal is already replaced at this point, so a folder that cannot be opened or
  // synchronised does not end the run.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// The error code overloads keep a missing file, or one that cannot be removed, from throwing.
void remove_journal(const std::string& dir) {
  std::error_code ec;
  std::filesystem::remove(journal_path(dir), ec);
  // Left by a run killed while it replaced its journal.
  std::filesystem::remove(journal_temp_path(dir), ec);
}

// Opens each output a second time, without creating or truncating it, so the files must exist
// already. `files`, `p` and `map_values` are referred to, not copied, and must outlive this
// object.
RunJournal::RunJournal(std::string dir, JournalState start, std::chrono::duration<double> interval,
                       RunFiles& files, const RunParameters& p, MapValuesFile* map_values)
    : dir_(std::move(dir)),
      state_(std::move(start)),
      interval_(interval),
      last_(std::chrono::steady_clock::now()),
      files_(files),
      p_(p),
      map_values_(map_values),
      paths_(output_paths(files, p)) {
  // Marks every place as not open, so that the cleanup below closes just what was opened. The
  // destructor does not run when a constructor throws.
  fds_.fill(-1);
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    fds_[i] = ::open(paths_[i].c_str(), O_WRONLY | O_CLOEXEC);
    if (fds_[i] < 0) {
      const int err = errno;
      for (int fd : fds_)
        if (fd >= 0) ::close(fd);
      throw InputError("cannot open '" + paths_[i] + "' to put it on the disk" + errno_text(err));
    }
  }
}

RunJournal::~RunJournal() {
  for (int fd : fds_)
    if (fd >= 0) ::close(fd);
}

void RunJournal::cell_written(int cells_complete, const BalanceWatch* watch) {
  // A steady clock is not moved by changes of the system time. With an interval of 60 seconds,
  // calls at 20, 45 and 61 seconds lead to one record, at the third.
  if (std::chrono::steady_clock::now() - last_ >= interval_) record(cells_complete, watch);
}

void RunJournal::record(int cells_complete, const BalanceWatch* watch) {
  check_output_files(files_, p_, false);  // flushed, or the failed file named
  // Made anew at each record, so a run resumed from a journal without hashes has them from its
  // first record on.
  auto& hashes = state_.hashes.emplace();
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    sync_to_disk(fds_[i], paths_[i]);
    struct stat st {};
    if (::fstat(fds_[i], &st) != 0)
      throw InputError(paths_[i] + ": cannot take its length" + errno_text(errno));
    const ContentHash& written = files_.written[i];
    // A device or pipe has no length to compare, so it is entered as an empty file.
    if (!S_ISREG(st.st_mode)) {
      state_.lengths[i] = 0;
      hashes[i] = ContentHash::of_nothing();
      continue;
    }
    const auto length = static_cast<std::uint64_t>(st.st_size);
    // The journal says what the run wrote, or nothing: a file that another
    // program changed could not be resumed.
    if (length != written.length())
      throw InputError(paths_[i] + ": the file holds " + std::to_string(length) +
                       " bytes, but the run wrote " + std::to_string(written.length()) +
                       ": another program changed it during the run");
    state_.lengths[i] = length;
    // The hash is of the bytes the run handed over, not of the file read back. A change that keeps
    // the length passes the test above, but then disagrees with this hash.
    hashes[i] = written.value();
  }
  // Must come before write_journal: the mark may enter the journal only once the bytes it
  // describes are on the disk.
  if (map_values_) state_.map_values = map_values_->sync();
  state_.cells_complete = cells_complete;
  // Without a watch the journal gets an empty one, not the one of the record before.
  state_.watch = watch ? *watch : BalanceWatch{};
  write_journal(dir_, state_);
  // Taken after the writing, so the time a record needs does not count towards the next interval.
  last_ = std::chrono::steady_clock::now();
}

}  // namespace lysim
