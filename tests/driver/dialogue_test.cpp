// The console dialogue: the file lists and options as the run shows them,
// the continue/stop question and the cell count, answers in free format.
#include <gtest/gtest.h>

#include <sstream>

#include "driver/dialogue.hpp"
#include "input/run_parameter_file.hpp"
#include "support/case_files.hpp"
#include "support/checks.hpp"

namespace lysim::testing {
namespace {

// One stream collects the text of both steps, first the reading of the parameter file and then the
// dialogue, so the comparison covers their joint output in that order.
TEST(Dialogue, ExampleAsWritten) {
  // The expected console text was produced by an independent program
  // compiled with a classic compiler (list-directed and formatted writes).
  std::ostringstream console;
  RunParameters p = read_run_parameters(example_dir(), console);
  // The first answer decides between going on and stopping; the second becomes cell_count, checked
  // at the end.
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
  // This is the first averaged year minus 1, so 0 means averaging from year 1.
  EXPECT_EQ(p.average_skip_years, 0);
  EXPECT_EQ(p.daily_output_switch, 1);
  EXPECT_EQ(p.monthly_output_switch, 1);
  EXPECT_EQ(p.annual_output_switch, 1);
  EXPECT_EQ(p.summary_output_switch, 1);
  EXPECT_EQ(p.cell_count, 40);
}

// Answer 2 makes the dialogue return false, even with a cell count waiting in the input. The
// expected text is a separate fixture.
TEST(Dialogue, AnswerTwoStops) {
  std::ostringstream console;
  RunParameters p = read_run_parameters(example_dir(), console);
  std::istringstream answers("2\n40\n");
  EXPECT_FALSE(console_dialogue(p, answers, console));
  EXPECT_EQ(console.str(), read_bytes(std::string(LYSIM_TEST_DATA) +
                                      "/driver/fixtures/seattle_dialogue_stop.txt"));
}

// Blank lines before a number are skipped, and what follows it on its line is dropped: "1 2" then
// "5, 6" gives answer 1 and 5 cells. Here 3 and -1 go on just as 1 does, while 2 stops. Counts of
// 0 and -4 come back unchanged.
TEST(Dialogue, AnswersInFreeFormat) {
  struct Case {
    const char* input;
    bool go_on;
    int cells;
  } cases[] = {{"1\n40\n", true, 40}, {"\n   3  \n\n  7 \n", true, 7}, {"1 2\n5, 6\n", true, 5},
               {"-1\n0\n", true, 0},  {" +1\n-4\n", true, -4},         {"2 \n", false, 0}};
  for (const Case& c : cases) {
    std::ostringstream console;
    RunParameters p = read_run_parameters(example_dir(), console);
    std::istringstream in(c.input);
    EXPECT_EQ(console_dialogue(p, in, console), c.go_on) << c.input;
    // After a stop the count in the table is a filler, so it is not compared.
    if (c.go_on) {
      EXPECT_EQ(p.cell_count, c.cells) << c.input;
    }
  }
  // The first answer fails for "yes", "1.0" and empty input, the second for "all" and for input
  // that ends after "1". All five must give the same message.
  for (const char* bad : {"yes\n", "1\nall\n", "1.0\n", "1\n", ""}) {
    std::ostringstream console;
    RunParameters p = read_run_parameters(example_dir(), console);
    std::istringstream in(bad);
    EXPECT_NE(message_of([&] { console_dialogue(p, in, console); }).find("expected an integer"),
              std::string::npos)
        << bad;
  }
}

}  // namespace
}  // namespace lysim::testing
