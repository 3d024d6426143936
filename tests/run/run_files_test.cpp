// The files of a run: the outputs opened in their fixed order (the daily
// file never), a long name cut on the console only, and a missing input or
// an output that cannot be created named by its role.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "driver/dialogue.hpp"
#include "input/run_parameter_file.hpp"
#include "run/run_files.hpp"
#include "support/case_files.hpp"
#include "support/checks.hpp"

namespace lysim::testing {
namespace {

namespace fs = std::filesystem;

using RunDir = ExampleCopy;

TEST(RunFiles, LongFileNameCutOnTheConsoleOnly) {
  RunDir run;
  const std::string name = "a_report_file_name_of_more_than_thirty_columns.out";  // 50
  run.set_line(7, name + "   ");
  std::ostringstream console;
  RunParameters p = read_run_parameters(run.dir(), console);
  EXPECT_EQ(p.report_file_name, name);
  std::istringstream answers("1\n1\n");
  console_dialogue(p, answers, console);
  EXPECT_NE(
      console.str().find("\nRAPPORT ORIGINAL DE KOVA         =  a_report_file_name_of_more_tha\n"),
      std::string::npos)
      << console.str();
  auto files = open_run_files(p, run.dir());
  EXPECT_TRUE(fs::exists(run.file(name)));
}

TEST(RunFiles, OpenedInTheirOrderTheDailyFileNever) {
  {
    RunDir run;
    std::ostringstream console;
    RunParameters p = read_run_parameters(run.dir(), console);
    auto files = open_run_files(p, run.dir());
    EXPECT_FALSE(fs::exists(run.file("DAILY.OUT")));
    EXPECT_EQ(files->design_path, run.file("DESIGN.DAT"));
    EXPECT_EQ(files->climate->weather({1, 1})->precip.line_count(), 152);
    EXPECT_TRUE(files->report.is_open());
  }
  // The outputs in the order they are opened, by their lines of
  // OUTPARAM.DAT: the report, the annual totals, the twelve series files.
  // With one of them that cannot be created, those before it are there and
  // those after it are not.
  std::vector<int> lines = {7, 6};
  for (int c = 1; c <= 12; ++c) lines.push_back(7 + c);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE("output " + std::to_string(k + 1) + " (line " + std::to_string(lines[k]) + ")");
    RunDir run;
    run.set_line(lines[k], "no_such_dir/OUTPUT.OUT");
    std::ostringstream console;
    RunParameters p = read_run_parameters(run.dir(), console);
    std::vector<std::string> names = {p.report_file_name, p.annual_file_name};
    names.insert(names.end(), p.series_file_names.begin(), p.series_file_names.end());
    EXPECT_NE(message_of([&] { open_run_files(p, run.dir()); }), "");
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i == k) continue;
      EXPECT_EQ(fs::exists(run.file(names[i])), i < k) << names[i];
    }
  }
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
    RunParameters p = read_run_parameters(run.dir(), console);
    const std::string m = message_of([&] { open_run_files(p, run.dir()); });
    EXPECT_NE(m.find(c.role), std::string::npos) << m;
    EXPECT_NE(m.find(c.remove != nullptr ? c.remove : c.text), std::string::npos) << m;
  }
}

}  // namespace
}  // namespace lysim::testing
