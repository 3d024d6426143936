// The command line in-process: answers from flags or from standard input,
// exit statuses, the messages of malformed inputs and of output files that
// cannot be written, the progress line and the summary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>

#include "base/errors.hpp"
#include "cli/cli.hpp"
#include "cli/progress.hpp"
#include "driver/cell_checks.hpp"
#include "input/design_record_count.hpp"
#include "input/run_parameter_file.hpp"
#include "run/run_files.hpp"
#include "run/run_grid.hpp"
#include "support/case_files.hpp"
#include "support/checks.hpp"
#include "support/fixed_climate.hpp"

namespace lysim::testing {
namespace {

// What one in-process run leaves behind. The two streams stay apart because several tests need to
// know which one a text went to. The status starts at -1, a value that none of the tests here
// expects.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Calls `lysim_main` on string streams, so a test needs no child process. With the default empty
// `input`, the first answer the program tries to read meets the end of the input. `terminal` tells
// the program whether to behave as on a terminal, which the progress line depends on.
Outcome run_cli(const std::vector<std::string>& args, const std::string& input = "",
                bool terminal = false) {
  // The program name fills argv[0], so the real arguments start at index 1. The pointers added
  // below point into the strings of `args`, which outlive the call.
  std::vector<const char*> argv{"lysim"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in(input);
  std::ostringstream out, err;
  Outcome o;
  o.status = lysim_main(static_cast<int>(argv.size()), argv.data(), in, out, err, terminal);
  o.out = out.str();
  o.err = err.str();
  return o;
}

// A reference, not a copy: the tests that loop over it follow the run's own list of output files
// when that list changes.
const std::vector<std::string>& kOutputs = kRunOutputs;

// A scratch copy of the Seattle example (40 cells, 3 years).
struct Example {
  // Each Example owns its folder, so spoiling an input or running in one never shows in another.
  // The editing methods are const because they change files on disk, not the object.
  ScratchDir dir;
  Example() { copy_inputs(example_dir(), dir.path()); }
  std::string path() const { return dir.path().string(); }
  fs::path file(const std::string& name) const { return dir.path() / name; }

  // Replaces line n (1-based) of `name`; an empty `text` with `cut` ends
  // the file before line n.
  void set_line(const std::string& name, int n, const std::string& text, bool cut = false) const {
    // The whole file is read into `all` before it is opened for writing, since opening the output
    // stream empties the file. The temporary stream closes at the end of its statement, so the
    // next edit or run sees the full text.
    std::istringstream in(read_bytes(file(name)));
    std::string line, all;
    for (int i = 1; std::getline(in, line); ++i) {
      if (i == n && cut) break;
      all += (i == n ? text : line) + "\n";
    }
    std::ofstream(file(name), std::ios::binary) << all;
  }
  // Removes line n of `name`: the lines after it move up.
  void remove_line(const std::string& name, int n) const {
    edit(name, n, [](std::string&) { return false; });
  }
  // Cuts line n of `name` after `length` columns.
  void cut_line(const std::string& name, int n, std::size_t length) const {
    edit(name, n, [&](std::string& line) {
      // Keeps columns 1 to `length`. The line must be at least that long, because resize would
      // fill a shorter one with null characters instead of leaving it alone.
      line.resize(length);
      return true;
    });
  }
  // Applies `f` to line n of `name`; the line is dropped when f returns false.
  void edit(const std::string& name, int n, const std::function<bool(std::string&)>& f) const {
    std::istringstream in(read_bytes(file(name)));
    std::string line, all;
    // `f` runs for line n only, thanks to the short-circuit, and runs before the append, so what
    // it changes in place is what gets written.
    for (int i = 1; std::getline(in, line); ++i)
      if (i != n || f(line)) all += line + "\n";
    std::ofstream(file(name), std::ios::binary) << all;
  }
  // Overwrites columns [first, first + text.size()) of line n of `name`.
  void set_columns(const std::string& name, int n, int first, const std::string& text) const {
    std::istringstream in(read_bytes(file(name)));
    std::string line, all;
    for (int i = 1; std::getline(in, line); ++i) {
      // Columns count from 1 as in the error messages, hence the minus one. The line keeps its
      // length when the new text fits inside it; text reaching past the end makes the line longer,
      // and a start beyond the end throws.
      if (i == n) line.replace(static_cast<std::size_t>(first - 1), text.size(), text);
      all += line + "\n";
    }
    std::ofstream(file(name), std::ios::binary) << all;
  }
};

// The console of a run answered from standard input, with the answers
// inserted as the lines a run answered from flags echoes.
std::string with_echoed_answers(std::string console, const std::string& go,
                                const std::string& cells) {
  // Puts the answer on a line of its own below the line holding the first match of the prompt, and
  // relies on that line ending in a newline. A console without the prompt is returned as it came,
  // so the comparison in the test then shows the difference.
  auto insert_after = [&](const std::string& prompt, const std::string& answer) {
    const std::size_t at = console.find(prompt);
    if (at == std::string::npos) return;
    console.insert(console.find('\n', at) + 1, answer + "\n");
  };
  // These are fragments of the program's own prompts and must match its wording exactly. `console`
  // is a by-value copy, so the caller's text is untouched.
  insert_after("TAPPER 1 POUR CONTINUER - 2 POUR ARRETER", go);
  insert_after("Tapper le nombre de mailles", cells);
  return console;
}

// Compares three ways to answer the two questions: both typed, both from flags, and one of each.
// Output files must not depend on the way chosen, and consoles may differ only by the echoed
// answers.
TEST(CommandLine, AnswersFromFlagsGiveTheFilesOfAnswersTyped) {
  Example typed, flagged, mixed;
  const Outcome a = run_cli({typed.path()}, "1\n40\n");
  const Outcome b = run_cli({"--yes", "--cells", "all", flagged.path()});
  const Outcome c = run_cli({"--cells", "5", mixed.path()}, "1\n");
  // Runs again in the folder of the mixed run and overwrites its outputs. That does no harm, as
  // only the consoles of these two runs are compared.
  const Outcome c_typed = run_cli({mixed.path()}, "1\n5\n");
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  ASSERT_EQ(c.status, 0) << c.err;
  for (const std::string& f : kOutputs) {
    const std::string want = read_bytes(typed.file(f));
    // Two empty files would compare equal, so the typed run must first prove that it wrote
    // something.
    EXPECT_FALSE(want.empty()) << f;
    EXPECT_EQ(read_bytes(flagged.file(f)), want) << f;
  }
  ASSERT_EQ(c_typed.status, 0) << c_typed.err;
  // The flag said `all`, yet the expected echo is 40: the console shows the resolved count of
  // records, the same number the other run typed.
  EXPECT_EQ(b.out, with_echoed_answers(a.out, "1", "40"));
  // --cells alone: the first answer is read, the second echoed.
  std::string c_want = c_typed.out;
  const std::size_t at = c_want.find("Tapper le nombre de mailles");
  c_want.insert(c_want.find('\n', at) + 1, "5\n");
  EXPECT_EQ(c.out, c_want);
}

TEST(CommandLine, ExitStatuses) {
  Example ex;
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string message;  // in standard output or standard error
  };
  const std::vector<Case> cases = {
      {{"--help"}, "", 0, "Example:"},
      {{"--version"}, "", 0, "lysim "},
      {{"--cells", "x", ex.path()},
       "",
       2,
       "lysim: --cells: expected an integer, found 'x' (or 'all', or record numbers and ranges "
       "such as 1,17,200-210)"},
      {{"--cells", "99999999999", ex.path()},
       "",
       2,
       "--cells: the number '99999999999' is too large for an integer"},
      // What the console takes, --cells takes: a count of 0 or less runs no cell.
      {{"--yes", "--cells=-1", ex.path()}, "", 0, "lysim: no cell was run (the cell count is -1)"},
      {{"--yes", "--cells", "+2", ex.path()}, "", 0, "lysim: 2 cells"},
      {{"--yes", ex.path()}, "99999999999\n", 1, "the number '99999999999' is too large"},
      {{"--yes", ex.path()}, "-3 cells\n", 0, "lysim: no cell was run (the cell count is -3)"},
      {{"--threads", "0", ex.path()}, "", 2, "--threads"},
      {{"--threads"}, "", 2, "--threads"},
      {{"--frobnicate"}, "", 2, "--frobnicate"},
      {{ex.path(), "second"},
       "",
       2,
       "lysim: more than one run folder: '" + ex.path() + "' and 'second'"},
      {{"/nonexistent/run"}, "", 2, "lysim: no run folder '/nonexistent/run'"},
      {{(ex.file("DESIGN.DAT") / "run").string()}, "", 2, "/DESIGN.DAT/run'"},
      {{ex.file("DESIGN.DAT").string()}, "", 2, "/DESIGN.DAT' is not a folder"},
      {{"--yes", "--cells", "3", ex.file("nothing").string()}, "", 2, "no run folder '"},
      {{ex.path()},
       "x\n",
       1,
       "console answer to 'TAPPER 1 POUR CONTINUER - 2 POUR ARRETER': expected an integer, "
       "found 'x'"},
      {{ex.path()}, "1\n", 1, "expected an integer, found the end of the input"},
      {{ex.path()}, "2\n", 0, ""},
      {{"--yes", "--cells", "0", ex.path()}, "", 0, "lysim: no cell was run"},
      {{"--report", "0", ex.path()}, "", 2, "--report: expected all, none or cell numbers"},
      {{"--yes", "--cells", "3", "--report", "2,4", ex.path()},
       "",
       2,
       "lysim: --report names cell 4, but the run has 3 cells"},
      {{"--resume", ex.path()}, "", 1, "lysim: nothing to resume: no journal of a stopped run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::case_index(cases, c));
    const Outcome o = run_cli(c.args, c.input);
    std::string args;
    for (const std::string& a : c.args) args += a + " ";
    EXPECT_EQ(o.status, c.status) << args << "\n" << o.err;
    const std::string where = o.out + o.err;
    EXPECT_NE(where.find(c.message), std::string::npos) << args << "\n" << o.err << o.out;
  }
}

// A misspelt option gets its own message with the option meant, not the
// parser's complaint about the run folder after it; a word after --maps is
// the run folder. Nothing is read or written.
TEST(CommandLine, UnknownOptionsAreNamedWithTheNearestOne) {
  Example ex;
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--cell", "all", "base"}, "lysim: unknown option '--cell' (did you mean --cells?)\n"},
      {{"--thread", "2", ex.path()},
       "lysim: unknown option '--thread' (did you mean --threads?)\n"},
      {{"--mpas", ex.path()}, "lysim: unknown option '--mpas' (did you mean --maps?)\n"},
      {{"--yes", "--mpas=out", ex.path()}, "unknown option '--mpas' (did you mean --maps?)\n"},
      {{"-cells", "3", ex.path()}, "unknown option '-cells' (did you mean --cells?)\n"},
      {{"--Quiet", ex.path()}, "unknown option '--Quiet' (did you mean --quiet?)\n"},
      {{"--no-space", ex.path()}, "unknown option '--no-space' (did you mean --no-space-check?)\n"},
      {{"--frobnicate", ex.path()}, "lysim: unknown option '--frobnicate'\n"},
      // Before a value the parser refuses, the misspelling is the cause.
      {{"--cell", "all", "--threads", "0", ex.path()}, "unknown option '--cell' (did you mean"},
      {{"--yes", "--cells", "3", "--maps", "out", ex.path()},
       "lysim: more than one run folder: 'out' and '" + ex.path() +
           "'; a maps folder is named as --maps=DIR\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::case_index(cases, c));
    const Outcome o = run_cli(c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("Run 'lysim --help' for the options."), std::string::npos);
    EXPECT_EQ(o.err.find("not expected"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
    for (const std::string& f : kOutputs) EXPECT_FALSE(fs::exists(ex.file(f))) << f;
  }
}

TEST(CommandLine, MapsBeforeTheRunFolderWritesThemIntoTheRunFolder) {
  Example ex;
  const Outcome o = run_cli({"--yes", "--cells", "3", "--maps", ex.path()});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(fs::exists(ex.file("maps") / "lysim_maps.nc")) << o.err;
  EXPECT_TRUE(fs::exists(ex.file("REPORT.OUT")));
}

// --cells with a list runs those records as a design file holding only them
// runs: the console, the fourteen files and the maps are the same bytes,
// on one thread or more.
TEST(ChosenRecords, GiveTheFilesOfADesignFileHoldingOnlyThem) {
  struct Case {
    std::string list;
    std::vector<int> records;
    std::vector<std::string> more;
  };
  // Records 13, 14, 21, 22 and 30 take two lines each.
  const std::vector<Case> cases = {
      {"2,4-5", {2, 4, 5}, {"--threads", "1"}},
      {"5,4,2,4-4", {2, 4, 5}, {"--threads", "2"}},
      {"12,14,21-23,31", {12, 14, 21, 22, 23, 31}, {"--threads", "2", "--report", "2,5"}},
      {"1-3", {1, 2, 3}, {"--threads", "1"}},
      {"13,30,40", {13, 30, 40}, {"--threads", "3", "--maps=maps"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    Example chosen, cut;
    keep_design_records(cut.file("DESIGN.DAT"), c.records);
    auto with = [&](const Example& e, const std::string& cells) {
      std::vector<std::string> args = {"--yes", "--cells", cells};
      for (const std::string& m : c.more)
        args.push_back(m == "--maps=maps" ? "--maps=" + e.file("maps").string() : m);
      args.push_back(e.path());
      return run_cli(args);
    };
    const Outcome a = with(chosen, c.list);
    const Outcome b = with(cut, "all");
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    // The estimate of the output size is that of the records chosen.
    EXPECT_EQ(a.err.substr(0, a.err.find('\n')), b.err.substr(0, b.err.find('\n')));
    EXPECT_EQ(b.err.rfind("lysim: about ", 0), 0u) << b.err;
    for (const std::string& f : kOutputs) {
      EXPECT_FALSE(read_bytes(cut.file(f)).empty()) << f;
      EXPECT_TRUE(read_bytes(chosen.file(f)) == read_bytes(cut.file(f))) << f;
    }
    if (fs::exists(cut.file("maps"))) {
      for (const auto& m : fs::directory_iterator(cut.file("maps")))
        EXPECT_TRUE(read_bytes(chosen.file("maps") / m.path().filename()) == read_bytes(m.path()))
            << m.path().filename();
    }
  }
}

// Lists that are none are a bad command line; records the file does not
// hold, a bad chosen record and a record between them whose layer count
// cannot be read are located input errors. Only the chosen records are
// checked. A run that does not start creates no output.
TEST(ChosenRecords, BadListsAndRecordsAreLocatedBeforeAnythingIsWritten) {
  struct Case {
    std::string cells;
    std::function<void(const Example&)> spoil;
    int status;
    std::string message;
    std::vector<std::string> more = {};
  };
  const auto none = [](const Example&) {};
  const std::vector<Case> cases = {
      {"0,3", none, 2,
       "--cells: expected N, all, or record numbers and ranges such as "
       "1,17,200-210; '0' is not a record number (1 or more) in '0,3'"},
      {"5-3", none, 2, "the range '5-3' runs backwards in '5-3'"},
      {"2,,3", none, 2, "'' is not a record number"},
      {"2, 4", none, 2, "' 4' is not a record number"},
      {"3-", none, 2, "'' is not a record number"},
      {"2,41", none, 1,
       "DESIGN.DAT: the file ends at line 45 after 40 records; --cells asks for "
       "record 41"},
      {"2,4-5",
       none,
       2,
       "lysim: --report names cell 4, but the run has 3 cells",
       {"--report", "4"}},
      // Record 14 takes lines 15 and 16: layer 7's field capacity is on line 16.
      {"12,14", [](const Example& e) { e.set_columns("DESIGN.DAT", 16, 31, "       1.5"); }, 1,
       "DESIGN.DAT:16: cell 14, layer 7 field capacity (columns 31-40): expected 0 to 1, found "
       "1.5"},
      {"2,4", [](const Example& e) { e.set_columns("DESIGN.DAT", 3, 111, "        xx"); }, 1,
       "DESIGN.DAT:3: record 3, layer count (columns 111-120): expected 1 to 20, found 'xx'; the "
       "records chosen after it cannot be found"},
      // A bad record not chosen is not read.
      {"2,4", [](const Example& e) { e.set_columns("DESIGN.DAT", 3, 31, "      95.0"); }, 0,
       "lysim: 2 cells, 6 simulated years"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    Example ex;
    c.spoil(ex);
    std::vector<std::string> args = {"--yes", "--cells", c.cells};
    args.insert(args.end(), c.more.begin(), c.more.end());
    args.push_back(ex.path());
    const Outcome o = run_cli(args);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    if (c.status != 0) {
      for (const std::string& f : kOutputs) EXPECT_FALSE(fs::exists(ex.file(f))) << f;
    }
  }
}

// A run that does not start (answer 2, a bad input) touches no output file:
// the results of an earlier run stay as they were, and a folder without
// outputs gets none.
TEST(CommandLine, ARunThatDoesNotStartLeavesEarlierOutputsAsTheyWere) {
  Example ex;
  // In a fresh folder, a stopped run must not even create empty files. This has to come before the
  // real run below, which fills the folder.
  ASSERT_EQ(run_cli({ex.path()}, "2\n").status, 0);
  for (const std::string& f : kOutputs) EXPECT_FALSE(fs::exists(ex.file(f))) << f;

  const Outcome first = run_cli({"--yes", "--cells", "3", ex.path()});
  ASSERT_EQ(first.status, 0) << first.err;
  // Holds the contents in the order of `kOutputs`, so `unchanged` can pair the two lists by index.
  std::vector<std::string> before;
  for (const std::string& f : kOutputs) before.push_back(read_bytes(ex.file(f)));
  auto unchanged = [&](const char* why) {
    for (std::size_t i = 0; i < kOutputs.size(); ++i)
      EXPECT_EQ(read_bytes(ex.file(kOutputs[i])), before[i]) << why << ": " << kOutputs[i];
  };

  const Outcome stop = run_cli({ex.path()}, "2\n");
  EXPECT_EQ(stop.status, 0);
  EXPECT_EQ(stop.err, "");
  unchanged("answer 2");

  // The text is ten characters wide and so fills columns 31-40 exactly. Cell 2 lies within the
  // three cells asked for, so its record is checked and 95 is beyond the limit of 90.
  ex.set_columns("DESIGN.DAT", 2, 31, "      95.0");  // latitude of cell 2
  const Outcome bad = run_cli({"--yes", "--cells", "3", ex.path()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("DESIGN.DAT:2: cell 2, latitude (columns 31-40)"), std::string::npos)
      << bad.err;
  unchanged("a bad record");
}

// Each malformed input gives its own message, naming the file, the line,
// the field and its columns, what was expected and what was found.
TEST(CommandLine, MalformedInputsAreNamed) {
  struct Case {
    const char* name;
    std::function<void(const Example&)> spoil;
    std::vector<std::string> extra_args;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"letters in the number of years",
       [](const Example& e) { e.set_line("OUTPARAM.DAT", 21, "  x3"); },
       {},
       {"OUTPARAM.DAT:21: number of years (columns 1-4): expected an integer, found 'x3'"}},
      {"run parameter file cut short",
       [](const Example& e) { e.set_line("OUTPARAM.DAT", 22, "", true); },
       {},
       {"OUTPARAM.DAT:22: year of the grid series: expected a line, found the end of the file"}},
      {"missing precipitation file",
       [](const Example& e) { e.set_line("OUTPARAM.DAT", 1, "NOPE.DAT"); },
       {},
       {"cannot open the precipitation file '", "/NOPE.DAT': No such file or directory"}},
      {"two bad precipitation values and a bad temperature",
       [](const Example& e) {
         e.set_columns("SEA_PRECIP_4Y.DAT", 6, 21, " 0.8X");
         e.set_columns("SEA_PRECIP_4Y.DAT", 100, 11, "1,2  ");
         e.set_columns("SEA_TEMPER_4Y.DAT", 7, 6, "  xx.x");
       },
       {},
       {"SEA_PRECIP_4Y.DAT: 2 bad lines:",
        "SEA_PRECIP_4Y.DAT:6: year block 1, day 13 (columns 21-25): expected a number, found "
        "'0.8X'",
        "SEA_PRECIP_4Y.DAT:100: year block 3, day 211 (columns 11-15): expected a number, "
        "found '1,2'",
        "SEA_TEMPER_4Y.DAT:7: year block 1, day 21 (columns 6-11): expected a number, found "
        "'xx.x'"}},
      {"temperature file cut short",
       [](const Example& e) { e.set_line("SEA_TEMPER_4Y.DAT", 100, "", true); },
       {},
       {"SEA_TEMPER_4Y.DAT: holds 2 years (complete blocks of 37 lines), the run needs 3",
        "year block 3 (lines 79-115) is cut short: the file ends at line 99"}},
      {"fewer years than the run needs",
       [](const Example& e) { e.set_line("OUTPARAM.DAT", 21, "   5"); },
       {},
       {"SEA_PRECIP_4Y.DAT: holds 4 years (complete blocks of 37 lines), the run needs 5",
        "SEA_TEMPER_4Y.DAT: holds 4 years", "SEA_SOLAR_4Y.DAT: holds 4 years"}},
      {"a line missing from a year block",
       [](const Example& e) { e.remove_line("SEA_PRECIP_4Y.DAT", 10); },
       {},
       {"SEA_PRECIP_4Y.DAT:41: year block 1 (lines 5-41): expected year 2012 (the year of the "
        "block's other lines), found 2013"}},
      {"impossible climate values",
       [](const Example& e) {
         e.set_columns("SEA_PRECIP_4Y.DAT", 5, 11, "-1.00");
         e.set_columns("SEA_TEMPER_4Y.DAT", 6, 12, "  75.0");
         e.set_columns("SEA_SOLAR_4Y.DAT", 7, 6, "   60.0");
       },
       {},
       {"climate files: 3 problems:",
        "SEA_PRECIP_4Y.DAT:5: year block 1, day 1 (columns 11-15): expected a daily "
        "precipitation of 0 to 2000 mm, found -1",
        "SEA_TEMPER_4Y.DAT:6: year block 1, day 12 (columns 12-17): expected a daily mean air "
        "temperature of -90 to 60 degrees C, found 75",
        "SEA_SOLAR_4Y.DAT:7: year block 1, day 21 (columns 6-12): expected a daily solar "
        "radiation of 0 to 50 MJ/m2, found 60"}},
      {"tabs in fixed-column files",
       [](const Example& e) {
         e.set_columns("OUTPARAM.DAT", 21, 1, "\t");
         e.set_columns("SEA_TEMPER_4Y.DAT", 8, 3, "\t");
         e.set_columns("DESIGN.DAT", 2, 5, "\t");
       },
       {},
       {"OUTPARAM.DAT:21: a tab character in column 1: fixed-column files need blanks, not tabs"}},
      {"tabs in the climate and design files",
       [](const Example& e) {
         e.set_columns("SEA_TEMPER_4Y.DAT", 8, 3, "\t");
         e.set_columns("DESIGN.DAT", 2, 5, "\t");
       },
       {},
       {"SEA_TEMPER_4Y.DAT:8: a tab character in column 3: fixed-column files need blanks, not "
        "tabs",
        "DESIGN.DAT:2: a tab character in column 5: fixed-column files need blanks, not tabs"}},
      {"bad conductivity and bad layer count",
       [](const Example& e) {
         e.set_columns("DESIGN.DAT", 1, 201, "   1.0E-0X");
         e.set_columns("DESIGN.DAT", 2, 111, "        25");
       },
       {"--cells", "all"},
       {"DESIGN.DAT:1: cell 1, layer 1 conductivity (columns 201-210): expected a number, "
        "found '1.0E-0X'",
        "DESIGN.DAT:2: cell 2, layer count (columns 111-120): expected 1 to 20, found 25"}},
      {"cell values out of range",
       [](const Example& e) {
         e.set_columns("DESIGN.DAT", 1, 31, "      95.0");   // latitude
         e.set_columns("DESIGN.DAT", 1, 41, "      -1.0");   // wind speed
         e.set_columns("DESIGN.DAT", 1, 51, "     120.0");   // humidity
         e.set_columns("DESIGN.DAT", 2, 91, "       400");   // season start
         e.set_columns("DESIGN.DAT", 2, 131, "       0.0");  // evaporative zone depth
         e.set_columns("DESIGN.DAT", 3, 141, "     101.0");  // curve number
       },
       {},
       {"soil and design file ", ": 3 bad records:",
        "DESIGN.DAT:1: cell 1, latitude (columns 31-40): expected -90 to 90, found 95",
        "DESIGN.DAT:1: cell 1, wind speed (columns 41-50): expected 0 to 300, found -1",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message, split
        "DESIGN.DAT:1: cell 1, humidity of quarter 1 (columns 51-60): expected 0 to 100, found "
        "120",
        "DESIGN.DAT:2: cell 2, growing season start (columns 91-100): expected 0 to 367, found "
        "400",
        "DESIGN.DAT:2: cell 2, evaporative zone depth (columns 131-140): expected 0.1 to 5000, "
        "found 0",
        "DESIGN.DAT:3: cell 3, curve number (columns 141-150): expected above 0 and at most "
        "100, found 101"}},
      {"layer values out of range",
       [](const Example& e) {
         e.set_columns("DESIGN.DAT", 1, 241, "       0.0");  // layer 2 thickness
         e.set_columns("DESIGN.DAT", 1, 331, "       1.5");  // layer 3 porosity
         e.set_columns("DESIGN.DAT", 2, 201, "          ");  // layer 1 conductivity blank
         e.set_columns("DESIGN.DAT", 3, 151, "         2");  // layer 1 type: drainage
         e.set_columns("DESIGN.DAT", 3, 211, "      -5.0");  // its drainage length
       },
       {},
       {"DESIGN.DAT:1: cell 1, layer 2 thickness (columns 241-250): expected 0.01 to 100000, "
        "found 0",
        "DESIGN.DAT:1: cell 1, layer 3 porosity (columns 331-340): expected 0 to 1, found 1.5",
        "DESIGN.DAT:2: cell 2, layer 1 conductivity (columns 201-210): expected above 0 and "
        "below 1000, found 0 (a blank field reads as 0, which would make the layer "
        "impermeable)",
        "DESIGN.DAT:3: cell 3, layer 1 drainage length (columns 211-220): expected 0 to 10000, "
        "found -5"}},
      {"liner as the first layer and records cut short",
       [](const Example& e) {
         e.set_columns("DESIGN.DAT", 1, 151, "         3");
         e.cut_line("DESIGN.DAT", 2, 355);  // in layer 3's conductivity (columns 361-370)
         e.cut_line("DESIGN.DAT", 4, 120);  // after the layer count
         // Trailing blanks cut: a conductivity ending the line is there.
         e.cut_line("DESIGN.DAT", 3, 366);
         e.set_columns("DESIGN.DAT", 3, 361, "1.89E-4");
       },
       {"--cells", "4"},
       {"DESIGN.DAT:1: cell 1, layer 1: a liner (type 3) cannot be the first layer",
        "DESIGN.DAT:2: cell 2, layer 3: the line ends at column 355, without the layer's "
        "conductivity (columns 361-370); only the drainage length and slope may be left off",
        "DESIGN.DAT:4: cell 4, the line ends at column 120, without the cell fields' last field "
        "(columns 141-150)",
        ": 3 bad records:"}},
      {"degenerate soil-water curve",
       [](const Example& e) {
         // Porosity 0.85, field capacity = wilting point = 0.117 in layer 2.
         e.set_columns("DESIGN.DAT", 3, 251, "     0.850     0.117     0.117");
       },
       {"--cells", "all"},
       {"DESIGN.DAT:3: cell 3, layer 2: wilting point 0.117 (columns 271-280) and field "
        "capacity 0.117 (columns 261-270) with porosity 0.85 are too close together to form a "
        "soil-water curve"}},
      {"more cells asked than records",
       [](const Example&) {},
       {"--cells", "41"},
       {"the file ends at line 45 after 40 records; the run asks for 41 cells"}},
  };
  for (const Case& c : cases) {
    Example ex;
    c.spoil(ex);
    std::vector<std::string> args = c.extra_args;
    if (args.empty()) args = {"--cells", "3"};
    args.push_back("--yes");
    args.push_back(ex.path());
    const Outcome o = run_cli(args);
    EXPECT_EQ(o.status, 1) << c.name;
    for (const std::string& m : c.messages)
      EXPECT_NE(o.err.find(m), std::string::npos)
          << c.name << "\nwant: " << m << "\ngot: " << o.err;
    // The run did not start: no output file was created.
    for (const std::string& f : kOutputs) EXPECT_FALSE(fs::exists(ex.file(f))) << c.name << f;
  }
}

const std::vector<std::string> kInputs = {"OUTPARAM.DAT", "DESIGN.DAT", "SEA_PRECIP_4Y.DAT",
                                          "SEA_TEMPER_4Y.DAT", "SEA_SOLAR_4Y.DAT"};

// Runs 3 cells of the example, spoils it, runs them again: the exit status
// and the messages as given, no input changed by the run, and when the run
// does not start the files of the first run as they were.
void expect_second_run(const std::function<void(const Example&)>& spoil, int status,
                       const std::vector<std::string>& messages) {
  Example ex;
  ASSERT_EQ(run_cli({"--yes", "--cells", "3", ex.path()}).status, 0);
  std::vector<std::string> before;
  for (const std::string& f : kOutputs) before.push_back(read_bytes(ex.file(f)));
  spoil(ex);
  std::vector<std::string> inputs;
  for (const std::string& f : kInputs) inputs.push_back(read_bytes(ex.file(f)));
  const Outcome o = run_cli({"--yes", "--cells", "3", ex.path()});
  EXPECT_EQ(o.status, status) << o.err;
  for (const std::string& m : messages)
    EXPECT_NE(o.err.find(m), std::string::npos) << "want: " << m << "\ngot: " << o.err;
  for (std::size_t i = 0; i < kInputs.size(); ++i)
    EXPECT_EQ(read_bytes(ex.file(kInputs[i])), inputs[i]) << kInputs[i];
  if (status == 0) return;
  for (std::size_t i = 0; i < kOutputs.size(); ++i)
    EXPECT_EQ(read_bytes(ex.file(kOutputs[i])), before[i]) << kOutputs[i];
}

// Values past the bounds of their fields (far beyond any real site) stop the
// run before it starts, with the field named, and leave the files of the
// earlier run as they were. Record 1 of the example: layers of type 1.
TEST(CommandLine, ValuesBeyondTheFieldsBoundsAreRefusedBeforeTheRun) {
  struct Case {
    int column;
    const char* text;  // 10 columns
    const char* message;
  };
  const std::vector<Case> cases = {
      {161, "    1.0E38",
       "DESIGN.DAT:1: cell 1, layer 1 thickness (columns 161-170): expected 0.01 to 100000, found "
       "1e+38 (100000 cm (1 km) is thicker than any soil, waste or liner layer)"},
      {161, "     0.001",
       "layer 1 thickness (columns 161-170): expected 0.01 to 100000, found 0.001 (0.01 cm is "
       "thinner than any membrane or soil layer)"},
      {41, "    1.0E38",
       "DESIGN.DAT:1: cell 1, wind speed (columns 41-50): expected 0 to 300, found 1e+38 (no "
       "site's average wind comes near 300 km/h"},
      {11, "     -2E08", "x coordinate (columns 11-20): expected above -1e+08 and below 1e+08"},
      {21, "  1.0E+08 ", "y coordinate (columns 21-30): expected above -1e+08 and below 1e+08"},
      {121, "      20.5",
       "maximum leaf area index (columns 121-130): expected 0 to 20, found 20.5"},
      {131, "    5000.1", "evaporative zone depth (columns 131-140): expected 0.1 to 5000"},
      {201, "    1000.0",
       "layer 1 conductivity (columns 201-210): expected above 0 and below 1000, found 1000 (1000 "
       "cm/s (10 m/s) is beyond any gravel or drainage net"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::case_index(cases, c));
    expect_second_run([&](const Example& e) { e.set_columns("DESIGN.DAT", 1, c.column, c.text); },
                      1, {c.message});
  }
}

// A record with every bounded value at its bound, on a profile of every
// layer type (record 20 of the example: soil, soil, drainage layer, membrane,
// clay liner, soil), runs through, and every value fits its columns.
TEST(CommandLine, ARecordAtEveryBoundRunsAndFitsTheOutputs) {
  Example ex;
  std::string record;
  ex.edit("DESIGN.DAT", 22, [&](std::string& line) {
    record = line;
    return true;
  });
  auto put = [&](int column, const char* text) {
    record.replace(static_cast<std::size_t>(column - 1), 10, text);
  };
  put(1, "         1");
  put(11, " 99999992.");
  put(21, "-99999992.");
  put(41, "     300.0");
  put(121, "      20.0");
  put(131, "    5000.0");
  for (int k = 1; k <= 6; ++k) {
    put(151 + 80 * (k - 1) + 10, "  100000.0");
    put(151 + 80 * (k - 1) + 50, " 999.99994");
  }
  put(151 + 80 * 2 + 60, "   10000.0");  // drainage length of layer 3
  put(151 + 80 * 2 + 70, "     100.0");  // its slope
  ex.set_line("DESIGN.DAT", 1, record);
  const Outcome o = run_cli({"--yes", "--cells", "1", ex.path()});
  ASSERT_EQ(o.status, 0) << o.err;
  for (const std::string& f : kOutputs) {
    const std::string text = read_bytes(ex.file(f));
    if (f == "REPORT.OUT") {
      EXPECT_EQ(text.find("NaN"), std::string::npos);
      EXPECT_EQ(text.find("=******"), std::string::npos) << "a value too wide for the echo";
      EXPECT_EQ(text.find("=*****"), std::string::npos);
    } else {
      EXPECT_EQ(text.find('*'), std::string::npos) << f;
    }
  }
}

// Values that are possible but unusual, soil values the model corrects and
// blank climate days: listed once before the run, counted in the summary; the
// run goes on.
TEST(CommandLine, WarningsAreListedBeforeTheRunAndCounted) {
  // Four edits, each made to cause exactly one warning, which must match the count in the summary.
  // The run must still end with status 0.
  Example ex;
  ex.set_columns("DESIGN.DAT", 1, 141, "      25.0");    // curve number
  ex.set_columns("DESIGN.DAT", 2, 201, "       2.0");    // layer 1 conductivity, cm/s
  ex.set_columns("DESIGN.DAT", 3, 191, "     0.000");    // layer 1 wilting point
  ex.set_columns("SEA_TEMPER_4Y.DAT", 6, 30, "      ");  // day 15 of 2012
  const Outcome o = run_cli({"--yes", "--cells", "3", ex.path()});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::string> warnings = {
      "SEA_TEMPER_4Y.DAT: 1 blank day field of days the run uses, read as 0; the first is day "
      "15 of year block 1 (line 6, columns 30-35)",
      "DESIGN.DAT:1: cell 1, curve number (columns 141-150): found 25, possible but unusual: "
      "usually 30 or more",
      "DESIGN.DAT:2: cell 2, layer 1 conductivity (columns 201-210): found 2, possible but "
      "unusual: usually 1 or less (above 1 cm/s is coarser than clean gravel)",
      "DESIGN.DAT:3: cell 3, layer 1: the model needs porosity > field capacity > wilting point "
      "> 0 and will use wilting point 0.001 (found 0)"};
  // The summary is written after the run, so its position in the error output separates what was
  // listed before from what came later.
  const std::size_t summary = o.err.find("lysim: 3 cells");
  ASSERT_NE(summary, std::string::npos) << o.err;
  for (const std::string& w : warnings) {
    const std::size_t at = o.err.find(w);
    EXPECT_NE(at, std::string::npos) << w << "\n" << o.err;
    EXPECT_LT(at, summary) << "listed before the run";
    // Searching again from one character past the first match finds a repeat anywhere later, in
    // the summary too.
    EXPECT_EQ(o.err.find(w, at + 1), std::string::npos) << "listed once";
  }
  EXPECT_NE(o.err.find("lysim: 4 warnings about the inputs, listed before the run"),
            std::string::npos)
      << o.err;
}

// The example's solar file as langleys (unit code 1, six-column fields)
// with its values unchanged: MJ/m2 under a langley header.
std::string solar_in_langley_columns(const std::string& metric) {
  std::istringstream in(metric);
  std::string line, out;
  for (int n = 1; std::getline(in, line); ++n) {
    if (n == 2) line = " 1";
    if (n >= 5) {
      std::string t = line.substr(0, 5);
      for (std::size_t k = 0; 5 + 7 * k < line.size() && k < 10; ++k) {
        char b[16];
        std::snprintf(b, sizeof b, "%6.1f",
                      std::strtod(line.substr(5 + 7 * k, 7).c_str(), nullptr));
        t += b;
      }
      line = t;
    }
    out += line + "\n";
  }
  return out;
}

// Inputs that the fixed columns would read as other numbers, or whose
// options the run takes otherwise than written: an error (the run does not
// start, the earlier files stay) or a warning before the run, each naming
// its place; no input is changed.
TEST(CommandLine, InputsThatWouldBeMisreadAreRefusedOrWarnedOf) {
  struct Case {
    const char* name;
    std::function<void(const Example&)> spoil;
    int status;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"a rain of 100 mm one column too wide shifts the line",
       [](const Example& e) {
         e.edit("SEA_PRECIP_4Y.DAT", 6, [](std::string& l) {
           l.replace(10, 5, "100.00");
           return true;
         });
       },
       1,
       {"SEA_PRECIP_4Y.DAT:6: year block 1: columns 61-61 hold '0' after the last day field "
        "(columns 56-60): the layout (I10,10F5.2) is fixed, so the values of this line are "
        "shifted"}},
      {"a temperature line with text after its last field",
       [](const Example& e) {
         e.edit("SEA_TEMPER_4Y.DAT", 40, [](std::string& l) {
           l += "  12.5";
           return true;
         });
       },
       1,
       {"SEA_TEMPER_4Y.DAT:40: year block 1: columns 68-71 hold '12.5' after the last day field "
        "(columns 60-65)"}},
      {"a number split by a blank",
       [](const Example& e) { e.set_columns("SEA_PRECIP_4Y.DAT", 6, 21, "5 9.5"); },
       0,
       {"lysim: warning: ",
        "SEA_PRECIP_4Y.DAT:6: year block 1, day 13 (columns 21-25): '5 9.5' "
        "has a blank inside the number and is read as 59.5"}},
      {"langleys in the range of MJ/m2",
       [](const Example& e) {
         const std::string langleys =
             solar_in_langley_columns(read_bytes(e.file("SEA_SOLAR_4Y.DAT")));
         std::ofstream(e.file("SEA_SOLAR_4Y.DAT"), std::ios::binary) << langleys;
       },
       0,
       {"SEA_SOLAR_4Y.DAT:2: the unit code is 1 (langleys), but no day of the file's 4 years is "
        "above 50 (the largest is ",
        "the values look like MJ/m2"}},
      {"a daily output switch of 2",
       [](const Example& e) { e.set_line("OUTPARAM.DAT", 24, "2"); },
       0,
       {"OUTPARAM.DAT:24: the daily output switch is 2: 1 writes the daily report lines and the "
        "grid series files, 0 does not; 2 is taken as 0"}},
      {"a monthly output switch of 3 with the summary on",
       [](const Example& e) { e.set_line("OUTPARAM.DAT", 25, "3"); },
       0,
       {"OUTPARAM.DAT:25: the monthly output switch is 3: 1 writes the monthly report sections, "
        "0 does not; 3 is taken as 1, because the summary switch (line 27) is 1"}},
      {"cell number 100000",
       [](const Example& e) { e.set_columns("DESIGN.DAT", 2, 1, "    100000"); },
       0,
       {"DESIGN.DAT:2: cell 100000 (record 2) has a cell number that the annual totals file "
        "cannot print: its 5 columns hold -9999 to 99999, and a wider number prints as *****; "
        "the lines come in the order of the records, and columns 6-29 carry each cell's x and y "
        "coordinates, by which the maps (--maps) place it too"}},
      {"cell numbers of 1,000,000 and more",
       [](const Example& e) {
         e.set_columns("DESIGN.DAT", 2, 1, "   1000000");
         e.set_columns("DESIGN.DAT", 3, 1, "  -1000000");
       },
       0,
       {"DESIGN.DAT:2: cell 1000000 (record 2) and 1 more records have cell numbers that the "
        "annual totals file cannot print",
        "DESIGN.DAT:2: cell 1000000 (record 2) and 1 more records have cell numbers that the grid "
        "series files cannot print: its 6 columns hold -99999 to 999999, and a wider number "
        "prints as ******"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_second_run(c.spoil, c.status, c.messages);
  }
}

// Lines ended by CR LF read as lines ended by LF; lines ended by a carriage
// return alone (old Mac files) would read as one line: such a file is
// refused, named, before anything is written.
TEST(CommandLine, LineEndsOfCarriageReturnsAloneAreRefused) {
  auto with_line_ends = [](const std::string& text, const char* end) {
    std::string t;
    for (char ch : text) t += ch == '\n' ? std::string(end) : std::string(1, ch);
    return t;
  };
  Example plain, crlf;
  for (const std::string& f : kInputs) {
    const std::string text = with_line_ends(read_bytes(crlf.file(f)), "\r\n");
    std::ofstream(crlf.file(f), std::ios::binary) << text;
  }
  const Outcome a = run_cli({"--yes", "--cells", "3", plain.path()});
  const Outcome b = run_cli({"--yes", "--cells", "3", crlf.path()});
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.out, b.out);
  for (const std::string& f : kOutputs)
    EXPECT_EQ(read_bytes(plain.file(f)), read_bytes(crlf.file(f))) << f;

  for (const std::string& f : kInputs) {
    SCOPED_TRACE(f);
    Example ex;
    const std::string text = with_line_ends(read_bytes(ex.file(f)), "\r");
    std::ofstream(ex.file(f), std::ios::binary) << text;
    const Outcome o = run_cli({"--yes", "--cells", "all", ex.path()});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(f + ":1: a carriage return (CR) in column "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("lines ended by a carriage return alone (an old Mac text file) are not "
                         "read; save the file with LF or CR LF line ends"),
              std::string::npos)
        << o.err;
    for (const std::string& out : kOutputs) EXPECT_FALSE(fs::exists(ex.file(out))) << out;
  }
}

// A UTF-8 byte-order mark at the start of an input file is not part of its
// first line's columns.
TEST(CommandLine, ByteOrderMarksAreSkipped) {
  Example plain, marked;
  // Left in place, the mark's three bytes would shift the first line by three columns. In the
  // design file that line is already the record of cell 1, so its fields would be misread. The
  // temperature file stays unmarked, so the run mixes both kinds.
  for (const char* f : {"OUTPARAM.DAT", "DESIGN.DAT", "SEA_PRECIP_4Y.DAT", "SEA_SOLAR_4Y.DAT"})
    std::ofstream(marked.file(f), std::ios::binary) << "\xEF\xBB\xBF" << read_bytes(plain.file(f));
  const Outcome a = run_cli({"--yes", "--cells", "3", plain.path()});
  const Outcome b = run_cli({"--yes", "--cells", "3", marked.path()});
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.out, b.out);
  for (const std::string& f : kOutputs)
    EXPECT_EQ(read_bytes(plain.file(f)), read_bytes(marked.file(f))) << f;
}

TEST(CommandLine, OutputPathThatCannotBeCreated) {
  {
    // A report path through a regular file: no user can create it.
    Example ex;
    ex.set_line("OUTPARAM.DAT", 7, "DESIGN.DAT/REPORT.OUT");
    const Outcome o = run_cli({"--yes", "--cells", "3", ex.path()});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("cannot create the detailed report '"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("/DESIGN.DAT/REPORT.OUT': Not a directory"), std::string::npos) << o.err;
  }
}

TEST(CommandLine, OutputFolderThatCannotBeWritten) {
  {
    // The outputs in a read-only folder (not read-only for the superuser).
    Example ex;
    const fs::path out = ex.dir.path() / "out";
    fs::create_directory(out);
    for (int n = 6; n <= 19; ++n) {
      std::istringstream in(read_bytes(ex.file("OUTPARAM.DAT")));
      std::string line;
      for (int i = 1; i <= n; ++i) std::getline(in, line);
      // Trailing blanks are dropped from the name: `REPORT.OUT` followed by blanks has its last
      // other character at index 9, so 10 characters are kept.
      ex.set_line("OUTPARAM.DAT", n, "out/" + line.substr(0, line.find_last_not_of(' ') + 1));
    }
    // Read and execute permission let the program enter the folder but not create files in it.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    // The superuser passes this check despite the permissions, and the run would then succeed.
    // Write permission is restored before skipping, as it is after the run below, so that no
    // read-only folder is left behind.
    if (access(out.c_str(), W_OK) == 0) {
      fs::permissions(out, fs::perms::owner_all);
      GTEST_SKIP() << "running as a user who may write into a read-only folder";
    }
    const Outcome o = run_cli({"--yes", "--cells", "3", ex.path()});
    fs::permissions(out, fs::perms::owner_all);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("/out/REPORT.OUT': Permission denied"), std::string::npos) << o.err;
  }
}

// `/dev/full` can be opened like any file but refuses each write for lack of space. The failure
// therefore shows only when data is written out, not when the outputs are opened.
TEST(CommandLine, FullDiskIsReportedNotTruncatedSilently) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // One detailed report and one series file, so that both kinds of output are seen to report a
  // failed write.
  for (const char* name : {"REPORT.OUT", "S01_PRECIPITATION.OUT"}) {
    Example ex;
    // The link must be in place before the run, which then opens the output under its usual name
    // and is led to the device.
    fs::create_symlink("/dev/full", ex.file(name));
    const Outcome o = run_cli({"--yes", "--cells", "10", ex.path()});
    EXPECT_EQ(o.status, 1) << name;
    EXPECT_NE(o.err.find(std::string(name) + ": writing the "), std::string::npos) << o.err;
    // The system's reason ("No space left on device") comes with it when
    // the system still tells it.
    EXPECT_NE(o.err.find("; the file is incomplete"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("lysim: 10 cells"), std::string::npos) << "no summary of a failed run";
  }
}

// Three runs differ only in `terminal` and `--quiet`: the progress line needs a terminal and no
// `--quiet`, while the summary appears in all three.
TEST(CommandLine, ProgressLineOnlyOnATerminal) {
  Example a, b, c;
  const Outcome term = run_cli({"--yes", "--cells", "3", a.path()}, "", true);
  const Outcome pipe = run_cli({"--yes", "--cells", "3", b.path()}, "", false);
  const Outcome quiet = run_cli({"--yes", "--cells", "3", "--quiet", c.path()}, "", true);
  for (const Outcome* o : {&term, &pipe, &quiet}) {
    ASSERT_EQ(o->status, 0) << o->err;
    // The 9 simulated years are 3 cells times 3 years; the 3 warm-up years are one for each cell.
    EXPECT_NE(o->err.find("lysim: 3 cells, 9 simulated years (after 3 warm-up years), wall time "),
              std::string::npos)
        << o->err;
    EXPECT_NE(o->err.find("lysim: largest annual water budget balance: "), std::string::npos);
    EXPECT_EQ(o->out, pipe.out) << "the console lines do not depend on the progress line";
  }
  // The progress line begins with a carriage return so that it can redraw itself in place. That
  // makes a single `\r` in the error output enough to show it was drawn, which the next two checks
  // use.
  EXPECT_NE(term.err.find("\rcells 3/3 (100%)"), std::string::npos) << term.err;
  EXPECT_EQ(pipe.err.find('\r'), std::string::npos);
  EXPECT_EQ(quiet.err.find('\r'), std::string::npos);
}

TEST(Progress, Texts) {
  // 28 cells left at 12 / 4 s = 3 cells/s: 9.33 s left.
  EXPECT_EQ(progress_text(12, 40, 4.0), "cells 12/40 (30%), 3.0 cells/s, 0:00:09 left");
  // With no cell finished there is no rate, so both the speed and the time left are omitted.
  EXPECT_EQ(progress_text(0, 40, 0.5), "cells 0/40 (0%)");
  // 1 cell per 100 s, 9999 left: 999900 s = 277 h 45 min.
  EXPECT_EQ(progress_text(1, 10000, 100.0), "cells 1/10000 (0%), 0.0 cells/s, 277:45:00 left");
  EXPECT_EQ(duration_text(12.34), "12.3 s");
  // 3725.4 s is 1 h, 2 min and 5.4 s; this form drops the tenths that the shorter duration above
  // keeps.
  EXPECT_EQ(duration_text(3725.4), "1:02:05");
  BalanceWatch w;
  w.cell_years = 6;
  // Filled by position, so the field order matters: share of precipitation, balance in inches,
  // cell, year. The text must show 2.0 x 25.4 = 50.8 mm and 0.25 as 25%.
  w.reported = {0.25f, 2.0f, 17, 2013};
  EXPECT_EQ(summary_text(2, w, 1.0),
            "lysim: 2 cells, 6 simulated years (after 2 warm-up years), wall time 1.0 s\n"
            "lysim: largest annual water budget balance: 50.8 mm (25% of the year's "
            "precipitation) in cell 17, year 2013\n");
  // Cell numbers that repeat: the record names the cell; warnings counted.
  w.reported.record = 40;
  SummaryNotes notes;
  notes.warnings = 2;
  // Once cell numbers repeat, 17 no longer points to one record, so the text must add the record
  // number. The same call without notes leaves it out.
  notes.numbers_repeat = true;
  EXPECT_EQ(summary_text(2, w, 1.0, notes),
            "lysim: 2 cells, 6 simulated years (after 2 warm-up years), wall time 1.0 s\n"
            "lysim: 2 warnings about the inputs, listed before the run\n"
            "lysim: largest annual water budget balance: 50.8 mm (25% of the year's "
            "precipitation) in cell 17 (record 40 of the design file), year 2013\n");
}

TEST(DayGuard, NonFiniteValueNamesCellYearDayAndQuantity) {
  auto s = std::make_unique<SimulationState>();
  // The cell number and its ordinal differ on purpose: the message must say cell 17 but record 5,
  // and a mix-up between the two would show.
  s->site.cell_number = 17;
  s->calendar.cell_ordinal = 5;
  s->climate.climate_year = 2013;
  s->calendar.day_of_year = 45;
  s->site.moisture_option = 2;
  s->segs.seg_count = 3;
  s->sub.subprofile_seg_count[1] = 3;
  // The state must pass before anything is spoiled, so that the failures below can come only from
  // the value set for each.
  EXPECT_NO_THROW(check_day_finite(*s));
  s->segs.seg_water_d[2] = std::numeric_limits<double>::quiet_NaN();
  try {
    check_day_finite(*s);
    FAIL() << "no error";
  } catch (const InputError& e) {
    // `rfind` with position 0 can match only at the very start, so a result of 0 means the message
    // begins with this text.
    EXPECT_EQ(std::string(e.what()).rfind("cell 17 (record 5), year 2013, day 45: water of "
                                          "segment 2: expected a finite number, found nan",
                                          0),
              0u)
        << e.what();
  }
  // The water is made finite again, or it could be reported in place of the percolation set next.
  s->segs.seg_water_d[2] = 1.0;
  s->sub.percolation[1] = std::numeric_limits<double>::infinity();
  // Option 0 marks the warm-up, and the message must then say `warm-up year` where option 2 gave
  // just `year`.
  s->site.moisture_option = 0;
  EXPECT_THROW(
      {
        try {
          check_day_finite(*s);
        } catch (const InputError& e) {
          EXPECT_NE(std::string(e.what()).find("warm-up year 2013, day 45: percolation of "
                                               "subprofile 1: expected a finite number, found inf"),
                    std::string::npos)
              << e.what();
          // Thrown again so that `EXPECT_THROW` sees it. The inner catch only inspects the text,
          // and the outer check fails if nothing was thrown at all.
          throw;
        }
      },
      InputError);
}

// Without the checks before the run, a rain that is not a number (put into
// the climate held in memory) turns the cell's water into NaN; the daily
// guard stops the run before a line of the cell reaches a file.
TEST(DayGuard, StopsANonFiniteCellBeforeItsLinesAreWritten) {
  Example ex;
  std::ostringstream console;
  RunParameters p = read_run_parameters(ex.path(), console);
  auto files = open_run_files(p, ex.path());
  p.cell_count = 1;
  auto climate = std::make_unique<testing::FixedClimate>(*files->climate->weather({1, 1}));
  climate->data().precip_lines.lines[10].day[3] = std::numeric_limits<float>::quiet_NaN();
  files->climate = std::move(climate);
  try {
    run_grid(p, *files, console);
    FAIL() << "the run went through";
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("cell 1 (record 1), warm-up year 2012, day ", 0), 0u)
        << e.what();
  }
  files.reset();
  for (const std::string& f : kOutputs) EXPECT_EQ(fs::file_size(ex.file(f)), 0u) << f;
}

}  // namespace
}  // namespace lysim::testing
