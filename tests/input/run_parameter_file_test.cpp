// The run parameter file: its options read from their columns, and the
// values out of range refused before any output file is created.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "input/run_parameter_file.hpp"
#include "support/case_files.hpp"
#include "support/checks.hpp"

namespace lysim::testing {
namespace {

namespace fs = std::filesystem;

using RunDir = ExampleCopy;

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
  // A digit to the right of its column reads as 0, without an error.
  run.set_line(20, "  2");
  EXPECT_EQ(read_run_parameters(run.dir(), console).output_units, 0);
  // Line 23 shown as typed, kept minus 1.
  run.set_line(23, "   3 averages");
  // A new stream, so that the search below sees only what this read shows.
  std::ostringstream shown;
  p = read_run_parameters(run.dir(), shown);
  EXPECT_EQ(p.average_skip_years, 2);
  EXPECT_NE(shown.str().find(" MOYENNES & ECARTYPES CALCULES A PARTIR DE AN              3\n"),
            std::string::npos);
}

TEST(RunParameters, RangeErrorsBeforeAnyOutputFile) {
  struct Case {
    int line;
    const char* text;
    // Only a part of the message, looked for with find.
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
    // A new copy for each case, so that the bad line of one case can't cause the error of the
    // next.
    RunDir run;
    run.set_line(c.line, c.text);
    std::ostringstream console;
    const std::string m = message_of([&] { read_run_parameters(run.dir(), console); });
    EXPECT_NE(m.find(c.expected), std::string::npos) << m;
    EXPECT_FALSE(fs::exists(run.file("REPORT.OUT")));
  }
  // 100 years and an average from the last year are accepted.
  RunDir run;
  run.set_line(21, " 100");
  run.set_line(23, " 100");
  std::ostringstream console;
  EXPECT_EQ(read_run_parameters(run.dir(), console).average_skip_years, 99);
  EXPECT_NE(message_of([&] {
              read_run_parameters(run.dir() + "/none", console);
            }).find("run parameter file"),
            std::string::npos);
}

}  // namespace
}  // namespace lysim::testing
