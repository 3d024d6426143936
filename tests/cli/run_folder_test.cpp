// What the program refuses to do to the files of a run folder, on the real
// program: write an output over an input, another output or a file of its
// own; empty an output before every output is known to be writable; run
// beside another run in the same folder; empty the outputs in a run of no
// cell; wait on an input that is not a plain file. Every refused run ends
// with status 1, names the problem, and leaves every file as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "support/case_files.hpp"
#include "support/program_process.hpp"

namespace lysim::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kCells = 3;

// Every file below `dir` by its bytes, a symbolic link by its target.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_symlink())
      files[name] = "link to " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      files[name] = read_bytes(e.path());
    else if (e.is_directory())
      files[name] = "folder";
  }
  return files;
}

void expect_same_files(const std::map<std::string, std::string>& before,
                       const std::map<std::string, std::string>& after) {
  for (const auto& [name, bytes] : before) {
    const auto it = after.find(name);
    if (it == after.end())
      ADD_FAILURE() << name << " is gone";
    else if (it->second != bytes)
      ADD_FAILURE() << name << " changed";
  }
  for (const auto& [name, bytes] : after)
    if (!before.count(name)) ADD_FAILURE() << name << " is new";
}

// A copy of the example in `run/` of a scratch folder; the program's
// standard error goes beside it, so that the run folder holds only the
// run's files.
struct Folder {
  ScratchDir base{"/dev/shm"};
  fs::path dir = base.path() / "run";
  std::string err;
  Folder() {
    fs::create_directory(dir);
    copy_inputs(example_dir(), dir);
  }
  fs::path file(const std::string& name) const { return dir / name; }

  std::vector<std::string> argv(std::vector<std::string> args) const {
    args.insert(args.begin(), {LYSIM_EXECUTABLE, "--quiet"});
    args.push_back(dir.string());
    return args;
  }
  // Runs the program to its end (a run that hangs is killed); its status.
  int run(std::vector<std::string> args) {
    ProgramProcess p(argv(std::move(args)), base.path() / "stderr.txt");
    const int status = p.finish_within(60s);
    err = p.err();
    return status;
  }
  int run_cells(int cells = kCells) { return run({"--yes", "--cells", std::to_string(cells)}); }
  // A run of `cells` cells on one thread, ended by `sig` at the console
  // line of cell `at`; its status.
  int stop_at(int cells, int at, int sig) {
    ProgramProcess p(argv({"--yes", "--cells", std::to_string(cells), "--threads", "1",
                           "--journal-interval", "0"}),
                     base.path() / "stopped.txt");
    if (!p.wait_for_cell(at)) return -1;
    p.signal(sig);
    return p.finish();
  }

  // Replaces line n (1-based) of OUTPARAM.DAT.
  void set_line(int n, const std::string& text) const { set_parameter_line(dir, n, text); }
};

struct BadNames {
  const char* name;
  std::function<void(Folder&)> make;
  std::vector<std::string> messages;  // each on standard error
};

// After a run of kCells cells, each case changes OUTPARAM.DAT (and makes
// links or folders); the run that follows is refused and every file of the
// folder stays as the case left it.
void expect_refused(const std::vector<BadNames>& cases) {
  for (const BadNames& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    ASSERT_EQ(f.run_cells(), 0) << f.err;
    c.make(f);
    const auto before = snapshot(f.dir);
    EXPECT_EQ(f.run_cells(), 1);
    for (const std::string& m : c.messages)
      EXPECT_NE(f.err.find(m), std::string::npos) << m << "\n" << f.err;
    expect_same_files(before, snapshot(f.dir));
  }
}

TEST(RunFolder, AnOutputThatIsAnInputOrAnotherFileOfTheRunIsRefused) {
  const std::string param = "OUTPARAM.DAT: line ";
  expect_refused({
      {"the annual totals file is the design file",
       [](Folder& f) { f.set_line(6, "DESIGN.DAT"); },
       {param + "6, the annual totals file 'DESIGN.DAT', is the soil and design file of line 4 "
                "('DESIGN.DAT'): writing it would destroy that file"}},
      {"./NAME",
       [](Folder& f) { f.set_line(8, "./SEA_PRECIP_4Y.DAT"); },
       {param + "8, the grid series file 1 './SEA_PRECIP_4Y.DAT', is the precipitation file of "
                "line 1 ('SEA_PRECIP_4Y.DAT', the same file by another path)"}},
      {"sub/../NAME",
       [](Folder& f) {
         fs::create_directory(f.file("sub"));
         f.set_line(9, "sub/../SEA_TEMPER_4Y.DAT");
       },
       {param + "9, the grid series file 2 'sub/../SEA_TEMPER_4Y.DAT', is the temperature file "
                "of line 2"}},
      {"a symbolic link to an input",
       [](Folder& f) {
         fs::create_symlink("SEA_SOLAR_4Y.DAT", f.file("SOLAR.LINK"));
         f.set_line(7, "SOLAR.LINK");
       },
       {param + "7, the detailed report 'SOLAR.LINK', is the solar radiation file of line 3 "
                "('SEA_SOLAR_4Y.DAT', the same file by another path)"}},
      {"a hard link to an input",
       [](Folder& f) {
         fs::create_hard_link(f.file("DESIGN.DAT"), f.file("DESIGN.HARD"));
         f.set_line(11, "DESIGN.HARD");
       },
       {param + "11, the grid series file 4 'DESIGN.HARD', is the soil and design file of line "
                "4 ('DESIGN.DAT', the same file through a hard link)"}},
      {"a design file that is a link to an output",
       [](Folder& f) {
         fs::rename(f.file("DESIGN.DAT"), f.file("CELLS.DAT"));
         fs::create_symlink("CELLS.DAT", f.file("DESIGN.DAT"));
         f.set_line(7, "CELLS.DAT");
       },
       {param + "7, the detailed report 'CELLS.DAT', is the soil and design file of line 4 "
                "('DESIGN.DAT', the same file by another path)"}},
      {"line 10 is OUTPARAM.DAT",
       [](Folder& f) { f.set_line(10, "OUTPARAM.DAT"); },
       {param + "10, the grid series file 3 'OUTPARAM.DAT', is the run parameter file"}},
      {"two outputs, one file",
       [](Folder& f) { f.set_line(12, "ANNUAL.OUT"); },
       {param + "12, the grid series file 5 'ANNUAL.OUT', is also the annual totals file of "
                "line 6 ('ANNUAL.OUT'): two outputs cannot share a file"}},
      {"the journal and the map values",
       [](Folder& f) {
         f.set_line(7, "lysim.journal");
         f.set_line(19, "./lysim.mapvalues");
       },
       {param + "7, the detailed report 'lysim.journal', is the run's journal",
        param + "19, the grid series file 12 './lysim.mapvalues', is the map values file of the "
                "run"}},
      {"an input that is the journal",
       [](Folder& f) {
         fs::rename(f.file("DESIGN.DAT"), f.file("lysim.journal"));
         f.set_line(4, "lysim.journal");
       },
       {param + "4, the soil and design file 'lysim.journal', is the run's journal"}},
  });
}

TEST(RunFolder, AnOutputThatIsAFileOfTheMapsIsRefused) {
  Folder f;
  ASSERT_EQ(f.run_cells(), 0) << f.err;
  fs::create_directory(f.file("maps"));
  f.set_line(6, "maps/recharge_mean.tif");
  f.set_line(7, "maps");
  const auto before = snapshot(f.dir);
  EXPECT_EQ(f.run({"--yes", "--cells", "3", "--maps=" + f.file("maps").string()}), 1);
  for (const std::string m :
       {"line 6, the annual totals file 'maps/recharge_mean.tif', is a GeoTIFF of the maps",
        "line 7, the detailed report 'maps', is the maps folder"})
    EXPECT_NE(f.err.find(m), std::string::npos) << m << "\n" << f.err;
  expect_same_files(before, snapshot(f.dir));
}

// Names that cannot be outputs are all found before any output is opened:
// the outputs of the lines before them keep their bytes, and an output
// that did not exist is not left behind.
TEST(RunFolder, EveryOutputNameIsCheckedBeforeTheFirstIsOpened) {
  const std::string at = "OUTPARAM.DAT:";
  expect_refused({
      {"a missing folder, '.', a folder and a new output",
       [](Folder& f) {
         fs::create_directory(f.file("sub"));
         f.set_line(6, "NEW_ANNUAL.OUT");
         f.set_line(13, "nofolder/S06.OUT");
         f.set_line(14, ".");
         f.set_line(15, "sub");
       },
       {at + "13: cannot create the grid series file 6 '", "/nofolder/S06.OUT': No such file",
        at + "14: the grid series file 7 '", "/.' is a folder, not a file",
        at + "15: the grid series file 8 '", "/sub' is a folder, not a file"}},
      {"a blank name",
       [](Folder& f) { f.set_line(16, "   "); },
       {at + "16: the grid series file 9: the name is blank (columns 1-60)"}},
      {"a NUL byte",
       [](Folder& f) { f.set_line(17, std::string("S10\0X.OUT", 9)); },
       {at + "17: the grid series file 10: the name holds a NUL byte in column 4"}},
      {"an input name with a NUL byte",
       [](Folder& f) { f.set_line(2, std::string("SEA_TEMPER_4Y.DAT\0", 18)); },
       {at + "2: the temperature file: the name holds a NUL byte in column 18"}},
  });
}

// A device may take several outputs: the twelve series files dropped.
TEST(RunFolder, SeveralOutputsMayGoToDevNull) {
  Folder f;
  for (int n = 8; n <= 19; ++n) f.set_line(n, "/dev/null");
  EXPECT_EQ(f.run_cells(), 0) << f.err;
  EXPECT_GT(fs::file_size(f.file("REPORT.OUT")), 0u);
  EXPECT_FALSE(fs::exists(f.file("S01_PRECIPITATION.OUT")));
}

// One run at a time in a folder: while a run goes (held still here by
// SIGSTOP), a second run or a resume stops at once and touches nothing;
// the first then ends as if alone. The lock goes with the process: a run
// killed outright leaves its lock file, which blocks nobody.
TEST(RunFolder, OneRunAtATimeInAFolder) {
  Folder alone;
  ASSERT_EQ(alone.run_cells(16), 0) << alone.err;
  const auto want = snapshot(alone.dir);

  Folder f;
  ProgramProcess first(
      f.argv({"--yes", "--cells", "16", "--threads", "1", "--journal-interval", "0"}),
      f.base.path() / "first.txt");
  ASSERT_TRUE(first.wait_for_cell(2)) << first.err();
  first.hold();
  const auto during = snapshot(f.dir);
  const std::string running = "another lysim (process " + std::to_string(first.pid()) +
                              ") is running in " + fs::canonical(f.dir).string();
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--yes", "--cells", "16"}, std::vector<std::string>{"--resume"},
        std::vector<std::string>{"--yes", "--cells", "4"}}) {
    SCOPED_TRACE(args.front());
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(f.run(args), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);
    EXPECT_NE(f.err.find(running), std::string::npos) << f.err;
    expect_same_files(during, snapshot(f.dir));
  }
  first.signal(SIGCONT);
  EXPECT_EQ(first.finish(), 0) << first.err();
  expect_same_files(want, snapshot(f.dir));

  {
    SCOPED_TRACE("a run killed outright");
    Folder k;
    EXPECT_EQ(k.stop_at(16, 3, SIGKILL), 128 + SIGKILL);
    EXPECT_TRUE(fs::exists(k.file("lysim.lock")));
    EXPECT_EQ(k.run({"--resume"}), 0) << k.err;
    expect_same_files(want, snapshot(k.dir));
  }
}

// A run of no cell writes nothing: the outputs of the run before, and the
// journal of a stopped run, stay; and it says so. A design file of 0 bytes
// with --cells all is an error, as a design file of blank lines is.
TEST(RunFolder, ARunOfNoCellLeavesEveryFileAsItWas) {
  Folder f;
  ASSERT_EQ(f.run_cells(), 0) << f.err;
  const auto before = snapshot(f.dir);
  for (std::vector<std::string> args : {std::vector<std::string>{"--yes", "--cells", "0"},
                                        std::vector<std::string>{"--yes", "--cells=-2"}}) {
    SCOPED_TRACE(args.back());
    EXPECT_EQ(f.run(args), 0) << f.err;
    EXPECT_NE(f.err.find("lysim: no cell was run (the cell count is "), std::string::npos) << f.err;
    EXPECT_NE(f.err.find("the output files were left as they were"), std::string::npos);
    expect_same_files(before, snapshot(f.dir));
  }

  {
    SCOPED_TRACE("after a stopped run");
    Folder s;
    EXPECT_EQ(s.stop_at(40, 4, SIGTERM), 128 + SIGTERM);
    const auto stopped = snapshot(s.dir);
    EXPECT_EQ(s.run({"--yes", "--cells", "0"}), 0) << s.err;
    expect_same_files(stopped, snapshot(s.dir));
    EXPECT_EQ(s.run({"--resume"}), 0) << s.err;
  }

  for (const char* design : {"", "\n\n"}) {
    SCOPED_TRACE(std::string("a design file of ") + (*design ? "blank lines" : "0 bytes"));
    std::ofstream(f.file("DESIGN.DAT"), std::ios::binary | std::ios::trunc) << design;
    const auto empty = snapshot(f.dir);
    EXPECT_EQ(f.run({"--yes", "--cells", "all"}), 1);
    EXPECT_NE(f.err.find(*design ? "DESIGN.DAT:1:"
                                 : "DESIGN.DAT' is empty: --cells all finds "
                                   "no record to run"),
              std::string::npos)
        << f.err;
    expect_same_files(empty, snapshot(f.dir));
  }
}

// An input that is a named pipe would keep the run waiting for a writer
// (for ever, in a batch job); a folder or a device is no text file either.
TEST(RunFolder, InputsThatAreNotPlainFilesAreRefusedByName) {
  struct Case {
    const char* file;  // replaced by a named pipe, or by a folder
    const char* role;
    bool folder;
  };
  const Case cases[] = {
      {"DESIGN.DAT", "soil and design file", false},
      {"SEA_PRECIP_4Y.DAT", "precipitation file", false},
      {"OUTPARAM.DAT", "run parameter file", false},
      {"DESIGN.DAT", "soil and design file", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.folder ? " a folder" : " a named pipe"));
    Folder f;
    if (std::string(c.file) != "OUTPARAM.DAT") {
      ASSERT_EQ(f.run_cells(), 0) << f.err;
    }
    fs::remove(f.file(c.file));
    if (c.folder)
      fs::create_directory(f.file(c.file));
    else
      ASSERT_EQ(mkfifo(f.file(c.file).c_str(), 0644), 0);
    const auto before = snapshot(f.dir);
    EXPECT_EQ(f.run({"--yes", "--cells", "all"}), 1) << "128 + 9: it hung and was killed";
    const std::string m = "lysim: the " + std::string(c.role) + " '" + f.file(c.file).string() +
                          "' is " + (c.folder ? "a folder" : "a named pipe") + ", not a file";
    EXPECT_NE(f.err.find(m), std::string::npos) << m << "\n" << f.err;
    expect_same_files(before, snapshot(f.dir));
  }
}

}  // namespace
}  // namespace lysim::testing
