// Long runs stopped and resumed, on the real program: killed (SIGKILL) or
// stopped (SIGINT, SIGTERM) at several moments with 1 and 2 threads, then
// resumed with 1 or 2 threads, the fourteen files must be those of a run
// that was never stopped. A changed input is refused.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <map>
#include <sstream>

#include "cli/program.hpp"
#include "support/case_files.hpp"
#include "support/program_process.hpp"
#include "support/stations.hpp"

namespace lysim::testing {
namespace {

constexpr int kCells = 16;  // of the example's 40, 3 years each

const std::vector<std::string>& kOutputs = kRunOutputs;

std::map<std::string, std::string> outputs_of(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& f : kOutputs) files[f] = read_bytes(dir / f);
  return files;
}

// The program, started on a run folder with the answers given as options
// and a journal update after every cell; its console is read line by line.
class Lysim : public ProgramProcess {
 public:
  Lysim(const fs::path& dir, std::vector<std::string> args)
      : ProgramProcess(with_defaults(dir, std::move(args)), dir / "stderr.txt") {}

 private:
  static std::vector<std::string> with_defaults(const fs::path& dir, std::vector<std::string> a) {
    a.insert(a.begin(), {LYSIM_EXECUTABLE, "--yes", "--journal-interval", "0"});
    a.push_back(dir.string());
    return a;
  }
};

// The example's folder, run with its first kCells cells. In memory where
// there is a memory file system: the journal after every cell puts the
// outputs on the disk each time, which only costs time here.
struct Folder {
  ScratchDir dir{"/dev/shm"};
  Folder() { copy_inputs(example_dir(), dir.path()); }
  const fs::path& path() const { return dir.path(); }
  int run(std::vector<std::string> args) {
    Lysim p(path(), std::move(args));
    return p.finish();
  }
};

const std::map<std::string, std::string>& uninterrupted() {
  static const std::map<std::string, std::string> files = [] {
    Folder f;
    EXPECT_EQ(f.run({"--cells", std::to_string(kCells), "--threads", "1"}), 0);
    return outputs_of(f.path());
  }();
  return files;
}

void expect_uninterrupted(const fs::path& dir) {
  const auto got = outputs_of(dir);
  for (const auto& [name, bytes] : uninterrupted())
    EXPECT_TRUE(got.at(name) == bytes) << name << " differs from the uninterrupted run's";
  EXPECT_FALSE(fs::exists(dir / "lysim.journal"));
}

// Stops a run at the console line of cell `at` with `sig`; returns the
// program's exit status.
int stop_at(Folder& f, int at, int sig, int threads, const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = {"--cells", std::to_string(kCells), "--threads",
                                   std::to_string(threads)};
  args.insert(args.end(), more.begin(), more.end());
  Lysim p(f.path(), args);
  EXPECT_TRUE(p.wait_for_cell(at)) << p.err();
  p.signal(sig);
  return p.finish();
}

struct Stop {
  int sig;
  int at;  // the cell whose console line was just seen
  int threads_before, threads_after;
};

TEST(Resume, StoppedAtSeveralMomentsThenResumedGivesTheFilesOfAnUninterruptedRun) {
  const Stop stops[] = {
      {SIGKILL, 1, 1, 1}, {SIGKILL, 6, 1, 2}, {SIGKILL, 11, 2, 1}, {SIGKILL, 3, 2, 2},
      {SIGINT, 5, 1, 2},  {SIGINT, 9, 2, 1},  {SIGTERM, 2, 2, 2},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE("signal " + std::to_string(s.sig) + " at cell " + std::to_string(s.at) +
                 ", threads " + std::to_string(s.threads_before) + " then " +
                 std::to_string(s.threads_after));
    Folder f;
    const int status = stop_at(f, s.at, s.sig, s.threads_before);
    EXPECT_EQ(status, 128 + s.sig);
    ASSERT_TRUE(fs::exists(f.path() / "lysim.journal"));
    if (s.sig != SIGKILL) {
      const std::string err = read_bytes(f.path() / "stderr.txt");
      EXPECT_NE(err.find("cells are complete in the output files"), std::string::npos) << err;
      EXPECT_NE(err.find("resume with --resume"), std::string::npos) << err;
    }
    EXPECT_EQ(f.run({"--resume", "--threads", std::to_string(s.threads_after)}), 0)
        << read_bytes(f.path() / "stderr.txt");
    expect_uninterrupted(f.path());
  }
}

// A resume stopped in its turn, then another; a second signal that ends the
// program at once; lines written after the journal's last update (a kill
// in the middle of a write) cut away.
TEST(Resume, StoppedResumesAndCutWritesStillGiveTheUninterruptedFiles) {
  {
    SCOPED_TRACE("a resume stopped in its turn");
    Folder f;
    EXPECT_EQ(stop_at(f, 4, SIGKILL, 2), 128 + SIGKILL);
    Lysim p(f.path(), {"--resume", "--threads", "1"});
    ASSERT_TRUE(p.wait_for_cell(3));  // cells 5 to 7 of the run
    p.signal(SIGINT);
    EXPECT_EQ(p.finish(), 128 + SIGINT);
    EXPECT_EQ(f.run({"--resume", "--threads", "2"}), 0);
    expect_uninterrupted(f.path());
  }
  {
    SCOPED_TRACE("a second signal");
    Folder f;
    Lysim p(f.path(), {"--cells", std::to_string(kCells), "--threads", "2"});
    ASSERT_TRUE(p.wait_for_cell(3));
    p.signal(SIGINT);
    p.signal(SIGINT);
    EXPECT_EQ(p.finish(), 128 + SIGINT);
    EXPECT_EQ(f.run({"--resume", "--threads", "1"}), 0);
    expect_uninterrupted(f.path());
  }
  {
    SCOPED_TRACE("half-written lines beyond the journal's lengths");
    Folder f;
    EXPECT_EQ(stop_at(f, 7, SIGINT, 1), 128 + SIGINT);
    for (const std::string& name : kOutputs)
      std::ofstream(f.path() / name, std::ios::app | std::ios::binary) << "  0.123  4.5";
    EXPECT_EQ(f.run({"--resume", "--threads", "2"}), 0);
    expect_uninterrupted(f.path());
  }
}

TEST(Resume, AChangedInputOrOptionIsRefusedAndTheFilesAreLeftAsTheyWere) {
  struct Change {
    std::string name;
    std::function<void(const fs::path&)> change;
    std::vector<std::string> args;
    std::string message;
  };
  auto replace_byte = [](const fs::path& file, std::size_t at, char c) {
    std::string t = read_bytes(file);
    t[at] = t[at] == c ? static_cast<char>(c + 1) : c;
    std::ofstream(file, std::ios::binary) << t;
  };
  const std::vector<Change> changes = {
      {"a design record after the stop",
       [&](const fs::path& d) { replace_byte(d / "DESIGN.DAT", 15000, '7'); },
       {},
       "cannot resume: the soil and design file 'DESIGN.DAT' changed since the run stopped"},
      {"a precipitation value",
       [&](const fs::path& d) { replace_byte(d / "SEA_PRECIP_4Y.DAT", 300, '9'); },
       {},
       "the precipitation file 'SEA_PRECIP_4Y.DAT' changed"},
      {"the run parameter file",
       [&](const fs::path& d) { replace_byte(d / "OUTPARAM.DAT", 370, '9'); },
       {},
       "the run parameter file 'OUTPARAM.DAT' changed"},
      {"the cell count",
       [](const fs::path&) {},
       {"--cells", "20"},
       "the cell count changed (16, now 20)"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    Folder f;
    EXPECT_EQ(stop_at(f, 5, SIGINT, 2), 128 + SIGINT);
    const auto before = outputs_of(f.path());
    c.change(f.path());
    std::vector<std::string> args = {"--resume"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(f.run(args), 1);
    const std::string err = read_bytes(f.path() / "stderr.txt");
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_TRUE(outputs_of(f.path()) == before);
    EXPECT_TRUE(fs::exists(f.path() / "lysim.journal"));
  }
}

// A stopped run of chosen records resumes with them from the journal, to
// the files of its uninterrupted run; a resume with other records (as many)
// is refused and leaves the files as they were.
TEST(Resume, ARunOfChosenRecordsResumesWithThemAndNoOthers) {
  const std::vector<std::string> chosen = {"--cells", "2,4-9,12,14,21-23"};
  auto run_of = [&](Folder& f, const std::string& threads) {
    std::vector<std::string> args = chosen;
    args.insert(args.end(), {"--threads", threads});
    return f.run(args);
  };
  Folder whole;
  ASSERT_EQ(run_of(whole, "1"), 0) << read_bytes(whole.path() / "stderr.txt");
  const auto want = outputs_of(whole.path());

  Folder f;
  {
    std::vector<std::string> args = chosen;
    args.insert(args.end(), {"--threads", "2"});
    Lysim p(f.path(), args);
    ASSERT_TRUE(p.wait_for_cell(4)) << p.err();
    p.signal(SIGINT);
    EXPECT_EQ(p.finish(), 128 + SIGINT);
  }
  const auto stopped = outputs_of(f.path());
  EXPECT_EQ(f.run({"--resume", "--cells", "2-8,12,14,21-23"}), 1);
  EXPECT_NE(read_bytes(f.path() / "stderr.txt")
                .find("cannot resume: the records chosen with --cells changed "
                      "(2,4-9,12,14,21-23, now 2-8,12,14,21-23) since the run stopped"),
            std::string::npos)
      << read_bytes(f.path() / "stderr.txt");
  EXPECT_TRUE(outputs_of(f.path()) == stopped);

  EXPECT_EQ(f.run({"--resume", "--threads", "1"}), 0) << read_bytes(f.path() / "stderr.txt");
  EXPECT_TRUE(outputs_of(f.path()) == want);
  EXPECT_FALSE(fs::exists(f.path() / "lysim.journal"));
}

// A run whose cells have the weather of their stations, stopped by SIGINT
// and resumed with the same stations, gives the files of its uninterrupted
// run; a changed station file or assignment, or a resume without the
// stations, is refused and leaves the files as they were.
TEST(Resume, AStationRunResumesWithItsStationsAndNoOthers) {
  auto run = [](const StationFolder& f, std::vector<std::string> args) {
    const std::vector<std::string> o = f.options();
    args.insert(args.end(), o.begin(), o.end());
    Lysim p(f.path(), args);
    return p.finish();
  };
  StationFolder whole(three_stations(), "/dev/shm");
  ASSERT_EQ(run(whole, {"--cells", std::to_string(kCells), "--threads", "1"}), 0)
      << read_bytes(whole.file("stderr.txt"));
  const auto want = outputs_of(whole.path());

  StationFolder f(three_stations(), "/dev/shm");
  {
    std::vector<std::string> args = {"--cells", std::to_string(kCells), "--threads", "2"};
    const std::vector<std::string> o = f.options();
    args.insert(args.end(), o.begin(), o.end());
    Lysim p(f.path(), args);
    ASSERT_TRUE(p.wait_for_cell(5)) << p.err();
    p.signal(SIGINT);
    EXPECT_EQ(p.finish(), 128 + SIGINT);
  }
  const auto stopped = outputs_of(f.path());
  auto refused = [&](const std::string& message, const std::vector<std::string>& args) {
    Lysim p(f.path(), args);
    EXPECT_EQ(p.finish(), 1);
    const std::string err = read_bytes(f.file("stderr.txt"));
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_TRUE(outputs_of(f.path()) == stopped);
  };
  refused("cannot resume without the stations: the run was started with --climate ", {"--resume"});
  const std::string station = read_bytes(f.file("stations/UP_T.DAT"));
  std::string warmer = station;
  warmer[warmer.size() - 2] = warmer[warmer.size() - 2] == '1' ? '2' : '1';
  std::ofstream(f.file("stations/UP_T.DAT"), std::ios::binary) << warmer;
  std::vector<std::string> again = {"--resume"};
  for (const std::string& o : f.options()) again.push_back(o);
  refused(
      "cannot resume: the temperature file of station UP 'stations/UP_T.DAT' changed since "
      "the run stopped",
      again);
  std::ofstream(f.file("stations/UP_T.DAT"), std::ios::binary) << station;
  const std::string assignment = read_bytes(f.file("cells.csv"));
  std::ofstream(f.file("cells.csv"), std::ios::binary) << assignment + "# a comment\n";
  refused("the assignment of the cells to stations '", again);
  std::ofstream(f.file("cells.csv"), std::ios::binary) << assignment;

  EXPECT_EQ(run(f, {"--resume", "--threads", "1"}), 0) << read_bytes(f.file("stderr.txt"));
  EXPECT_TRUE(outputs_of(f.path()) == want);
  EXPECT_FALSE(fs::exists(f.path() / "lysim.journal"));
}

// A run with a climate change, stopped and resumed with the same table,
// gives the files of its uninterrupted run; a resume with the table
// changed, with another one or without it is refused and leaves the files
// as they were.
TEST(Resume, ARunWithAClimateChangeResumesWithItsTableAndNoOther) {
  auto write_table = [](const fs::path& path, const std::string& july) {
    std::string t = "month,precipitation_factor,temperature_offset,solar_factor\n";
    for (int m = 1; m <= 12; ++m) t += std::to_string(m) + "," + (m == 7 ? july : "1.1") + ",1,1\n";
    std::ofstream(path, std::ios::binary) << t;
    return path.string();
  };
  Folder whole;
  const std::string table = write_table(whole.path() / "change.csv", "0.8");
  ASSERT_EQ(
      whole.run({"--cells", std::to_string(kCells), "--threads", "1", "--climate-change", table}),
      0)
      << read_bytes(whole.path() / "stderr.txt");
  const auto want = outputs_of(whole.path());

  Folder f;
  const std::string change = write_table(f.path() / "change.csv", "0.8");
  const std::string other = write_table(f.path() / "other.csv", "0.8");
  EXPECT_EQ(stop_at(f, 5, SIGINT, 2, {"--climate-change", change}), 128 + SIGINT);
  const auto stopped = outputs_of(f.path());
  auto refused = [&](const std::string& message, const std::vector<std::string>& more) {
    std::vector<std::string> a = {"--resume"};
    a.insert(a.end(), more.begin(), more.end());
    EXPECT_EQ(f.run(a), 1);
    const std::string err = read_bytes(f.path() / "stderr.txt");
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_TRUE(outputs_of(f.path()) == stopped);
  };
  refused("cannot resume without --climate-change: the run was started with --climate-change " +
              change + "; resume with it",
          {});
  refused("cannot resume with --climate-change " + other +
              ": the run was started with --climate-change " + change,
          {"--climate-change", other});
  write_table(change, "0.9");
  refused("cannot resume: the climate-change table '" + change + "' changed since the run stopped",
          {"--climate-change", change});
  write_table(change, "0.8");
  EXPECT_EQ(f.run({"--resume", "--threads", "1", "--climate-change", change}), 0)
      << read_bytes(f.path() / "stderr.txt");
  // The echo names the table by its path, which differs between the two
  // folders: the other thirteen files are compared whole.
  auto got = outputs_of(f.path());
  std::string& report = got.at("REPORT.OUT");
  for (std::size_t at = report.find(change); at != std::string::npos;
       at = report.find(change, at + 1))
    report.replace(at, change.size(), table);
  EXPECT_TRUE(got == want);
  EXPECT_FALSE(fs::exists(f.path() / "lysim.journal"));
}

// The lengths the journal of a stopped run gives the outputs (fixed order).
std::vector<std::uint64_t> journal_lengths(const fs::path& dir) {
  std::istringstream in(read_bytes(dir / "lysim.journal"));
  std::vector<std::uint64_t> lengths;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("length: ", 0) == 0) lengths.push_back(std::stoull(line.substr(8)));
  return lengths;
}

// A byte changed inside the part of an output that the journal says is
// complete is found by its hash; a byte beyond it is written again.
TEST(Resume, AByteChangedInTheKeptPartOfAnOutputIsRefused) {
  struct Case {
    std::size_t output;  // in kOutputs
    double where;        // share of the kept length
  };
  for (const Case c : {Case{0, 0.5}, Case{1, 0.0}, Case{6, 0.99}}) {
    const std::string& name = kOutputs[c.output];
    SCOPED_TRACE(name);
    Folder f;
    EXPECT_EQ(stop_at(f, 6, SIGINT, 2), 128 + SIGINT);
    const auto lengths = journal_lengths(f.path());
    ASSERT_EQ(lengths.size(), kOutputs.size());
    ASSERT_GT(lengths[c.output], 0u);
    std::string bytes = read_bytes(f.path() / name);
    bytes[static_cast<std::size_t>(c.where * static_cast<double>(lengths[c.output] - 1))] ^= 0x01;
    std::ofstream(f.path() / name, std::ios::binary | std::ios::trunc) << bytes;
    const auto before = outputs_of(f.path());
    const std::string journal = read_bytes(f.path() / "lysim.journal");

    EXPECT_EQ(f.run({"--resume", "--threads", "2"}), 1);
    const std::string err = read_bytes(f.path() / "stderr.txt");
    EXPECT_NE(err.find("cannot resume: the "), std::string::npos) << err;
    EXPECT_NE(err.find(name + "' was changed after the run stopped: its first " +
                       std::to_string(lengths[c.output]) + " bytes"),
              std::string::npos)
        << err;
    EXPECT_TRUE(outputs_of(f.path()) == before) << "no file cut back";
    EXPECT_EQ(read_bytes(f.path() / "lysim.journal"), journal);
  }
  {
    SCOPED_TRACE("a byte beyond the kept part");
    Folder f;
    EXPECT_EQ(stop_at(f, 6, SIGINT, 1), 128 + SIGINT);
    const auto lengths = journal_lengths(f.path());
    std::ofstream(f.path() / "ANNUAL.OUT", std::ios::binary | std::ios::app) << "x";
    EXPECT_EQ(f.run({"--resume"}), 0) << read_bytes(f.path() / "stderr.txt");
    expect_uninterrupted(f.path());
    EXPECT_GT(lengths[1], 0u);
  }
}

// A design file edited while the run goes (in place, as an editor that
// rewrites the file does): each record is checked again as the run reads
// it, so the record that no longer passes stops the run at its cell, with
// its place named, before any of its lines reach a file. The cells before
// it stay, and once the file is put back the run resumes to the files of a
// run never edited. The program itself makes the edit, from its progress
// call after cell 2 is written (deterministic: the reader of the file is
// then far before the edited record, the last of the 40, 19 kB in: beyond
// the read-ahead of the file's buffer and of the workers' window).
TEST(Resume, ADesignFileEditedDuringTheRunStopsAtTheEditedRecordAndResumesOnceItIsBack) {
  auto run_in = [](const fs::path& dir, int threads, bool resume, const GridRun& grid_run) {
    ProgramOptions o;
    o.dir = dir.string();
    o.answers.go = 1;
    o.answers.cells = 40;
    o.threads = threads;
    o.resume = resume;
    o.journal_interval = std::chrono::seconds(0);
    o.grid_run = grid_run;
    std::istringstream in;
    std::ostringstream out, err;
    const int status = run_program(o, in, out, err);
    return std::make_pair(status, err.str());
  };
  Folder plain;
  ASSERT_EQ(run_in(plain.path(), 1, false, {}).first, 0);
  const auto whole = outputs_of(plain.path());

  for (int threads : {1, 2}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    Folder f;
    const fs::path design = f.path() / "DESIGN.DAT";
    const std::string original = read_bytes(design);
    // Line 45 holds record 40; its layer 1 thickness and porosity (columns
    // 161-180) become -60 and 1.5.
    std::size_t line_45 = 0;
    for (int n = 1; n < 45; ++n) line_45 = original.find('\n', line_45) + 1;
    const std::size_t at = line_45 + 160;
    const GridRun editing = [&](const RunParameters& p, RunFiles& files, std::ostream& console,
                                const RunOptions& options) {
      RunOptions o = options;
      o.progress = [&, inner = options.progress](int done, int total) {
        if (done == 2) {
          std::fstream file(design, std::ios::in | std::ios::out | std::ios::binary);
          file.seekp(static_cast<std::streamoff>(at));
          file << "     -60.0       1.5";
        }
        if (inner) inner(done, total);
      };
      return run_grid(p, files, console, o);
    };
    const auto [status, err] = run_in(f.path(), threads, false, editing);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("DESIGN.DAT:45: cell 40, layer 1 thickness (columns 161-170): expected "
                       "0.01 to 100000, found -60 "),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("the soil and design file was changed during the run: the run stops "
                       "before this cell's lines are written"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("39 of 40 cells are complete; once the cause is removed, resume with "
                       "--resume"),
              std::string::npos)
        << err;
    // The files hold cells 1 to 39 as the whole run writes them, nothing of
    // cell 40.
    const auto stopped = outputs_of(f.path());
    for (const auto& [name, bytes] : whole) {
      const std::string& got = stopped.at(name);
      EXPECT_TRUE(got.size() < bytes.size() && bytes.compare(0, got.size(), got) == 0) << name;
    }
    EXPECT_NE(stopped.at("ANNUAL.OUT").find("\n   39"), std::string::npos);
    EXPECT_EQ(stopped.at("ANNUAL.OUT").find("\n   40"), std::string::npos);

    // Edited still: the resume is refused, by the check of the records
    // before it; put back: it finishes the run.
    const auto refused = run_in(f.path(), threads, true, {});
    EXPECT_EQ(refused.first, 1);
    EXPECT_NE(refused.second.find("DESIGN.DAT:45: cell 40, layer 1 thickness"), std::string::npos)
        << refused.second;
    EXPECT_TRUE(outputs_of(f.path()) == stopped);
    std::ofstream(design, std::ios::binary) << original;
    const auto resumed = run_in(f.path(), threads, true, {});
    ASSERT_EQ(resumed.first, 0) << resumed.second;
    const auto got = outputs_of(f.path());
    for (const auto& [name, bytes] : whole)
      EXPECT_TRUE(got.at(name) == bytes) << name << " differs from the run never edited";
    EXPECT_FALSE(fs::exists(f.path() / "lysim.journal"));
  }
}

// Without --resume the run starts again, after saying what it replaces;
// --resume without a stopped run is refused.
TEST(Resume, APlainRunSaysItReplacesAStoppedRun) {
  Folder f;
  EXPECT_EQ(stop_at(f, 3, SIGTERM, 1), 128 + SIGTERM);
  EXPECT_EQ(f.run({"--cells", std::to_string(kCells), "--threads", "2"}), 0);
  const std::string err = read_bytes(f.path() / "stderr.txt");
  EXPECT_NE(err.find("this folder holds a run stopped after "), std::string::npos) << err;
  EXPECT_NE(err.find("of 16 cells; going on replaces its files"), std::string::npos) << err;
  expect_uninterrupted(f.path());

  EXPECT_EQ(f.run({"--resume"}), 1);
  EXPECT_NE(read_bytes(f.path() / "stderr.txt").find("nothing to resume"), std::string::npos);
  expect_uninterrupted(f.path());
}

}  // namespace
}  // namespace lysim::testing

namespace lysim::testing {
namespace {

// Maps of a stopped and resumed run: the map values of the cells written
// are kept beside the journal, so the maps are those of a run never stopped,
// with or without the monthly values of every year.
std::string maps_option(const Folder& f) { return "--maps=" + (f.path() / "maps").string(); }
std::vector<std::string> maps_options(const Folder& f, bool monthly) {
  std::vector<std::string> o{maps_option(f)};
  if (monthly) o.push_back("--maps-monthly");
  return o;
}

std::map<std::string, std::string> maps_of(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir / "maps"))
    files[e.path().filename().string()] = read_bytes(e.path());
  return files;
}

const std::map<std::string, std::string>& uninterrupted_maps(bool monthly = false) {
  auto run = [](bool with_months) {
    Folder f;
    std::vector<std::string> args = {"--cells",   std::to_string(kCells), "--threads", "1", "--crs",
                                     "EPSG:32610"};
    for (const std::string& o : maps_options(f, with_months)) args.push_back(o);
    EXPECT_EQ(f.run(args), 0);
    EXPECT_TRUE(outputs_of(f.path()) == uninterrupted());
    return maps_of(f.path());
  };
  static const std::map<std::string, std::string> files = run(false), with_months = run(true);
  return monthly ? with_months : files;
}

void expect_uninterrupted_maps(const fs::path& dir, bool monthly = false) {
  expect_uninterrupted(dir);
  const auto got = maps_of(dir);
  EXPECT_EQ(got.size(), uninterrupted_maps(monthly).size());
  for (const auto& [name, bytes] : uninterrupted_maps(monthly)) {
    const auto it = got.find(name);
    ASSERT_NE(it, got.end()) << name << " not written";
    EXPECT_TRUE(it->second == bytes) << name << " differs from the uninterrupted run's";
  }
  EXPECT_FALSE(fs::exists(dir / "lysim.mapvalues"));
}

// Resumes with --maps (and --maps-monthly) and the CRS, `threads` threads;
// returns the status.
int resume_with_maps(Folder& f, int threads, bool monthly = false) {
  std::vector<std::string> args = {"--resume", "--threads", std::to_string(threads), "--crs",
                                   "EPSG:32610"};
  for (const std::string& o : maps_options(f, monthly)) args.push_back(o);
  return f.run(args);
}

TEST(ResumeMaps, StoppedRunsResumedWithMapsGiveTheMapsOfAnUninterruptedRun) {
  ASSERT_FALSE(uninterrupted_maps().empty());
  struct MapsStop {
    Stop stop;
    bool monthly;
  };
  const MapsStop stops[] = {{{SIGKILL, 6, 1, 2}, false},
                            {{SIGINT, 9, 2, 1}, false},
                            {{SIGKILL, 1, 2, 2}, false},
                            {{SIGKILL, 7, 2, 1}, true}};
  for (const auto& [s, monthly] : stops) {
    SCOPED_TRACE("signal " + std::to_string(s.sig) + " at cell " + std::to_string(s.at) +
                 ", threads " + std::to_string(s.threads_before) + " then " +
                 std::to_string(s.threads_after) + (monthly ? ", monthly values" : ""));
    Folder f;
    EXPECT_EQ(stop_at(f, s.at, s.sig, s.threads_before, maps_options(f, monthly)), 128 + s.sig);
    ASSERT_TRUE(fs::exists(f.path() / "lysim.mapvalues"));
    EXPECT_FALSE(fs::exists(f.path() / "maps")) << "maps written by a stopped run";
    EXPECT_EQ(resume_with_maps(f, s.threads_after, monthly), 0)
        << read_bytes(f.path() / "stderr.txt");
    expect_uninterrupted_maps(f.path(), monthly);
  }
  {
    SCOPED_TRACE("a resume stopped in its turn, then resumed again");
    Folder f;
    EXPECT_EQ(stop_at(f, 4, SIGKILL, 2, {maps_option(f)}), 128 + SIGKILL);
    Lysim p(f.path(), {"--resume", "--threads", "1", maps_option(f)});
    ASSERT_TRUE(p.wait_for_cell(3));
    p.signal(SIGTERM);
    EXPECT_EQ(p.finish(), 128 + SIGTERM);
    EXPECT_EQ(resume_with_maps(f, 2), 0) << read_bytes(f.path() / "stderr.txt");
    expect_uninterrupted_maps(f.path());
  }
}

// A resume whose --maps differs from the stopped run's, and map values
// that are not those the journal recorded, are refused with the files left
// as they were; values written beyond the journal's length are cut away.
TEST(ResumeMaps, AMapsOptionOrMapValuesThatDoNotFitTheStoppedRunAreRefused) {
  struct Case {
    std::string name;
    bool stopped_with_maps, resumed_with_maps;
    std::function<void(const fs::path&)> change;
    std::string message;  // empty: the resume succeeds
    bool stopped_monthly = false, resumed_monthly = false;
  };
  auto edit_values = [](std::function<void(std::string&)> edit) {
    return [edit](const fs::path& d) {
      std::string t = read_bytes(d / "lysim.mapvalues");
      edit(t);
      std::ofstream(d / "lysim.mapvalues", std::ios::binary | std::ios::trunc) << t;
    };
  };
  const std::vector<Case> cases = {
      {"started without --maps, resumed with it", false, true, [](const fs::path&) {},
       "cannot resume with --maps: the run was started without --maps"},
      {"started with --maps, resumed without it", true, false, [](const fs::path&) {},
       "cannot resume without --maps: the run was started with --maps"},
      {"map values cut short", true, true,
       edit_values([](std::string& t) { t.resize(t.size() - 9); }), "bytes, fewer than the"},
      {"a map value changed", true, true,
       edit_values([](std::string& t) { t[t.size() - 40] ^= 1; }),
       "were changed after the run stopped"},
      {"map values missing", true, true,
       [](const fs::path& d) { fs::remove(d / "lysim.mapvalues"); }, "cannot be opened"},
      {"map values written beyond the journal's length", true, true,
       edit_values([](std::string& t) { t.append(700, '\x7f'); }), ""},
      {"map values of an earlier lysim (version 1)", true, true,
       edit_values([](std::string& t) { t[17] = '1'; }), "(map values version 1"},
      {"started with --maps-monthly, resumed without it", true, true, [](const fs::path&) {},
       "cannot resume without --maps-monthly: the run was started with it", true, false},
      {"started without --maps-monthly, resumed with it", true, true, [](const fs::path&) {},
       "cannot resume with --maps-monthly: the run was started without it", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    std::vector<std::string> maps;
    if (c.stopped_with_maps) maps = maps_options(f, c.stopped_monthly);
    EXPECT_EQ(stop_at(f, 5, SIGINT, 2, maps), 128 + SIGINT);
    const auto before = outputs_of(f.path());
    c.change(f.path());
    const int status =
        c.resumed_with_maps ? resume_with_maps(f, 1, c.resumed_monthly) : f.run({"--resume"});
    const std::string err = read_bytes(f.path() / "stderr.txt");
    if (c.message.empty()) {
      EXPECT_EQ(status, 0) << err;
      expect_uninterrupted_maps(f.path());
      continue;
    }
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_TRUE(outputs_of(f.path()) == before);
    EXPECT_TRUE(fs::exists(f.path() / "lysim.journal"));
  }
}

// The journal of an earlier lysim with its version's first line and no
// hashes after the lengths (version 1 also kept no map values).
void make_earlier_journal(const fs::path& dir, char version) {
  std::istringstream in(read_bytes(dir / "lysim.journal"));
  std::string line, journal;
  while (std::getline(in, line)) {
    if (line.rfind("lysim journal ", 0) == 0) line = std::string("lysim journal ") + version;
    if (line.rfind("length: ", 0) == 0) line.erase(line.rfind(' '));
    journal += line + "\n";
  }
  std::ofstream(dir / "lysim.journal", std::ios::binary | std::ios::trunc) << journal;
}

// Journals of earlier versions are still understood: version 1 kept no
// map values, versions 1 and 2 no hashes of the outputs (their kept parts
// are then taken as they are, and said so).
TEST(ResumeMaps, JournalsOfEarlierVersionsResume) {
  {
    SCOPED_TRACE("version 1");
    Folder f;
    EXPECT_EQ(stop_at(f, 5, SIGINT, 1), 128 + SIGINT);
    make_earlier_journal(f.path(), '1');
    EXPECT_EQ(resume_with_maps(f, 2), 1);
    EXPECT_NE(read_bytes(f.path() / "stderr.txt").find("(or by an earlier lysim)"),
              std::string::npos);
    EXPECT_EQ(f.run({"--resume", "--threads", "2"}), 0) << read_bytes(f.path() / "stderr.txt");
    expect_uninterrupted(f.path());
  }
  {
    SCOPED_TRACE("version 2, with maps");
    Folder f;
    EXPECT_EQ(stop_at(f, 6, SIGINT, 2, {maps_option(f)}), 128 + SIGINT);
    make_earlier_journal(f.path(), '2');
    EXPECT_EQ(resume_with_maps(f, 1), 0) << read_bytes(f.path() / "stderr.txt");
    EXPECT_NE(read_bytes(f.path() / "stderr.txt").find("holds no hashes of the outputs"),
              std::string::npos);
    expect_uninterrupted_maps(f.path());
  }
}

}  // namespace
}  // namespace lysim::testing
