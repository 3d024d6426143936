// The run parameter file, the console dialogue and the opening of the run's
// files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/errors.hpp"
#include "driver/dialogue.hpp"
#include "input/run_parameter_file.hpp"
#include "run/run_files.hpp"
#include "support/case_files.hpp"
#include "support/checks.hpp"

namespace lysim {
namespace {

namespace fs = std::filesystem;

using testing::example_dir;
using testing::message_of;
using testing::read_bytes;

// A scratch copy of the example's input files.
class RunDir : public testing::ScratchDir {
 public:
  // Each RunDir works on its own copy, so a test can edit or delete inputs without touching the
  // example that other tests read.
  RunDir() { testing::copy_inputs(example_dir(), path()); }
  std::string dir() const { return path().string(); }
  // Replaces line n (1-based) of OUTPARAM.DAT.
  void set_line(int n, const std::string& text) const {
    // The whole file is read into memory before it is written back under the same name. Edits
    // therefore add up: a second call keeps the line replaced by the first.
    std::istringstream in(read_bytes(file("OUTPARAM.DAT")));
    std::string out, line;
    // getline drops the line end, so it is put back after each line. If n is past the last line,
    // no line is replaced. The text must not hold a line end itself, or the later lines would move
    // down and their numbers would no longer fit.
    for (int i = 1; std::getline(in, line); ++i) out += (i == n ? text : line) + "\n";
    write("OUTPARAM.DAT", out);
  }
};

// Reading and dialogue write to the same stream, so this fixes the order of their text as well as
// its content.
TEST(RunParameters, ExampleDialogueAsWritten) {
  // The expected console text was produced by an independent program
  // compiled with a classic compiler (list-directed and formatted writes).
  std::ostringstream console;
  RunParameters p = read_run_parameters(example_dir(), console);
  std::istringstream answers("1\n40\n");
  EXPECT_TRUE(console_dialogue(p, answers, console));
  EXPECT_EQ(console.str(),
            read_bytes(std::string(LYSIM_TEST_DATA) + "/driver/fixtures/seattle_dialogue.txt"));

  EXPECT_EQ(p.precip_file_name, "SEA_PRECIP_4Y.DAT");
  EXPECT_EQ(p.design_file_name, "DESIGN.DAT");
  EXPECT_EQ(p.daily_file_name, "DAILY.OUT");
  EXPECT_EQ(p.report_file_name, "REPORT.OUT");
  EXPECT_EQ(p.series_file_names[0], "S01_PRECIPITATION.OUT");
  EXPECT_EQ(p.series_file_names[11], "S12_SUBSURFACE_EVAP.OUT");
  EXPECT_EQ(p.output_units, 2);
  EXPECT_EQ(p.year_count, 3);
  EXPECT_EQ(p.series_year, 2);
  EXPECT_EQ(p.average_skip_years, 0);
  EXPECT_EQ(p.daily_output_switch, 1);
  EXPECT_EQ(p.monthly_output_switch, 1);
  EXPECT_EQ(p.annual_output_switch, 1);
  EXPECT_EQ(p.summary_output_switch, 1);
  EXPECT_EQ(p.cell_count, 40);
}

// The stop answer is returned as false rather than thrown, and the text shown up to then has its
// own fixture.
TEST(RunParameters, AnswerTwoStops) {
  std::ostringstream console;
  RunParameters p = read_run_parameters(example_dir(), console);
  std::istringstream answers("2\n40\n");
  EXPECT_FALSE(console_dialogue(p, answers, console));
  EXPECT_EQ(console.str(), read_bytes(std::string(LYSIM_TEST_DATA) +
                                      "/driver/fixtures/seattle_dialogue_stop.txt"));
}

// The table covers leading blanks, blank lines, signs and extra items on a line: from "5, 6" the
// count is 5, the comma ending the number.
TEST(RunParameters, AnswersInFreeFormat) {
  struct Case {
    const char* input;
    bool go_on;
    int cells;
  } cases[] = {{"1\n40\n", true, 40}, {"\n   3  \n\n  7 \n", true, 7}, {"1 2\n5, 6\n", true, 5},
               {"-1\n0\n", true, 0},  {" +1\n-4\n", true, -4},         {"2 \n", false, 0}};
  for (const Case& c : cases) {
    std::ostringstream console;
    // The parameters are read afresh for each case because the dialogue stores the cell count in
    // them.
    RunParameters p = read_run_parameters(example_dir(), console);
    std::istringstream in(c.input);
    EXPECT_EQ(console_dialogue(p, in, console), c.go_on) << c.input;
    if (c.go_on) {
      EXPECT_EQ(p.cell_count, c.cells) << c.input;
    }
  }
  // "1.0" is refused although it begins with a digit, and input that runs out, before either
  // answer, is reported in the same way as a word.
  for (const char* bad : {"yes\n", "1\nall\n", "1.0\n", "1\n", ""}) {
    std::ostringstream console;
    RunParameters p = read_run_parameters(example_dir(), console);
    std::istringstream in(bad);
    EXPECT_NE(message_of([&] { console_dialogue(p, in, console); }).find("expected an integer"),
              std::string::npos)
        << bad;
  }
}

// The switches and the unit option are taken from the first columns, not from the first number on
// the line. "2 word" gives 2 and "1 9" gives 1, but "  1" gives 0, since its digit stands in
// column 3, outside the field, and a blank field counts as 0.
TEST(RunParameters, OptionsReadFromTheirLeadingColumns) {
  RunDir run;
  run.set_line(20, "2 word");
  run.set_line(24, "  1");
  run.set_line(25, "1 9");
  std::ostringstream console;
  RunParameters p = read_run_parameters(run.dir(), console);
  EXPECT_EQ(p.output_units, 2);
  EXPECT_EQ(p.daily_output_switch, 0);
  EXPECT_EQ(p.monthly_output_switch, 1);
  // The same digit as before, moved to column 3, now reads as 0.
  run.set_line(20, "  2");
  EXPECT_EQ(read_run_parameters(run.dir(), console).output_units, 0);
  // Line 23 shown as typed, kept minus 1.
  run.set_line(23, "   3 averages");
  // A new stream, because the earlier one already holds the text of two reads and the search below
  // should see this read alone.
  std::ostringstream shown;
  p = read_run_parameters(run.dir(), shown);
  EXPECT_EQ(p.average_skip_years, 2);
  EXPECT_NE(shown.str().find(" MOYENNES & ECARTYPES CALCULES A PARTIR DE AN              3\n"),
            std::string::npos);
}

TEST(RunParameters, LongFileNameCutOnTheConsoleOnly) {
  RunDir run;
  const std::string name = "a_report_file_name_of_more_than_thirty_columns.out";  // 50
  // The trailing blanks must not become part of the name, as the next check compares it with the
  // bare name.
  run.set_line(7, name + "   ");
  std::ostringstream console;
  RunParameters p = read_run_parameters(run.dir(), console);
  EXPECT_EQ(p.report_file_name, name);
  std::istringstream answers("1\n1\n");
  console_dialogue(p, answers, console);
  // The console shows the first 30 characters, ending in "tha", and the line ends right after
  // them.
  EXPECT_NE(
      console.str().find("\nRAPPORT ORIGINAL DE KOVA         =  a_report_file_name_of_more_tha\n"),
      std::string::npos)
      << console.str();
  auto files = open_run_files(p, run.dir());
  // The file on disk carries the full 50 characters, so the cut must not reach the stored name.
  EXPECT_TRUE(fs::exists(run.file(name)));
}

TEST(RunParameters, RangeErrorsBeforeAnyOutputFile) {
  struct Case {
    int line;
    const char* text;
    const char* expected;
  } cases[] = {
      {21, "   0", "OUTPARAM.DAT:21: number of years (columns 1-4): expected 1 to 100, found 0"},
      {21, " 101", "OUTPARAM.DAT:21: number of years (columns 1-4): expected 1 to 100, found 101"},
      {23, "   0", "OUTPARAM.DAT:23: first averaged year (columns 1-4): expected 1 to 3, found 0"},
      {23, "   4", "OUTPARAM.DAT:23: first averaged year (columns 1-4): expected 1 to 3, found 4"},
      {22, "  x2", "OUTPARAM.DAT:22"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::case_index(cases, c));
    RunDir run;
    run.set_line(c.line, c.text);
    std::ostringstream console;
    const std::string m = message_of([&] { read_run_parameters(run.dir(), console); });
    EXPECT_NE(m.find(c.expected), std::string::npos) << m;
    // Reading the parameters must not create the report; that is left to open_run_files, which is
    // not reached when the values are bad.
    EXPECT_FALSE(fs::exists(run.file("REPORT.OUT")));
  }
  // 100 years and an average from the last year are accepted.
  RunDir run;
  run.set_line(21, " 100");
  run.set_line(23, " 100");
  std::ostringstream console;
  EXPECT_EQ(read_run_parameters(run.dir(), console).average_skip_years, 99);
  // A directory that does not exist gives an error naming the role of the file that could not be
  // read.
  EXPECT_NE(message_of([&] {
              read_run_parameters(run.dir() + "/none", console);
            }).find("run parameter file"),
            std::string::npos);
}

// The report, the annual file and the series files exist as soon as open_run_files returns, before
// any results are written.
TEST(RunFiles, OpenedInOrderDailyFileNeverCreated) {
  RunDir run;
  std::ostringstream console;
  RunParameters p = read_run_parameters(run.dir(), console);
  auto files = open_run_files(p, run.dir());
  EXPECT_TRUE(fs::exists(run.file("REPORT.OUT")));
  EXPECT_TRUE(fs::exists(run.file("ANNUAL.OUT")));
  for (const std::string& s : p.series_file_names) EXPECT_TRUE(fs::exists(run.file(s))) << s;
  // The example sets daily_output_switch to 1, and still no daily file appears.
  EXPECT_FALSE(fs::exists(run.file("DAILY.OUT")));
  EXPECT_EQ(files->design_path, run.file("DESIGN.DAT"));
  EXPECT_EQ(files->climate->weather({1, 1})->precip.line_count(), 152);
  EXPECT_TRUE(files->report.is_open());
}

TEST(RunFiles, MissingInputAndUncreatableOutputNameTheirRole) {
  struct Case {
    const char* remove;
    int line;
    const char* text;
    const char* role;
  } cases[] = {
      {"SEA_PRECIP_4Y.DAT", 0, "", "precipitation file"},
      {"SEA_SOLAR_4Y.DAT", 0, "", "solar radiation file"},
      {"DESIGN.DAT", 0, "", "soil and design file"},
      {nullptr, 7, "no_such_dir/REPORT.OUT", "detailed report"},
      {nullptr, 6, "no_such_dir/ANNUAL.OUT", "annual totals file"},
      {nullptr, 12, "no_such_dir/S05.OUT", "grid series file 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::case_index(cases, c));
    RunDir run;
    if (c.remove != nullptr) fs::remove(run.file(c.remove));
    if (c.line > 0) run.set_line(c.line, c.text);
    std::ostringstream console;
    // This read stands outside message_of because it must succeed: a missing file or a bad output
    // path comes to light when the files are opened.
    RunParameters p = read_run_parameters(run.dir(), console);
    const std::string m = message_of([&] { open_run_files(p, run.dir()); });
    EXPECT_NE(m.find(c.role), std::string::npos) << m;
    // Besides the role, the message has to contain the name concerned: the deleted input, or the
    // output path as typed in the parameter file.
    EXPECT_NE(m.find(c.remove != nullptr ? c.remove : c.text), std::string::npos) << m;
  }
}

}  // namespace
}  // namespace lysim
