// End-to-end cases: each folder under tests/cases holds the input files of a
// run, the console answers (`answers`) and, once checked by hand, the
// expected outputs (`expected/`, with `console.txt` for standard output).
// The run happens in a scratch copy; every output file must match byte for
// byte, and no output file may appear that is not expected.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "cli/program.hpp"
#include "input/record_lines.hpp"
#include "layout/layout.hpp"
#include "run/report_selection.hpp"
#include "support/case_files.hpp"

namespace lysim::testing {
namespace {

// Where two texts first differ, for the failure message.
std::string first_difference(const std::string& got, const std::string& want) {
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  const int line = 1 + static_cast<int>(std::count(
                           want.begin(), want.begin() + static_cast<std::ptrdiff_t>(i), '\n'));
  auto line_at = [](const std::string& t, std::size_t pos) {
    const std::size_t b = t.rfind('\n', pos == 0 ? 0 : pos - 1);
    const std::size_t start = (b == std::string::npos || pos == 0) ? 0 : b + 1;
    const std::size_t e = t.find('\n', start);
    return t.substr(
        start, std::min<std::size_t>(e == std::string::npos ? t.size() - start : e - start, 200));
  };
  std::ostringstream m;
  m << "first difference at byte " << i << ", line " << line << " (sizes " << got.size() << " and "
    << want.size() << ")\n  got:      [" << line_at(got, i) << "]\n  expected: ["
    << line_at(want, i) << "]";
  return m.str();
}

class Case : public ::testing::TestWithParam<std::string> {};

TEST_P(Case, OutputsMatchByteForByte) {
  const fs::path dir = cases_root() / GetParam();
  const fs::path expected = dir / "expected";
  if (!fs::is_directory(expected)) GTEST_SKIP() << "no expected outputs yet for " << GetParam();

  ScratchDir work;
  copy_inputs(dir, work.path());
  std::set<std::string> inputs;
  for (const auto& e : fs::directory_iterator(work.path()))
    inputs.insert(e.path().filename().string());

  std::istringstream answers(read_bytes(dir / "answers"));
  std::ostringstream console, errors;
  const int status = run_program(work.path().string(), answers, console, errors);
  ASSERT_EQ(status, 0) << errors.str();

  const std::string console_text = console.str();
  if (fs::exists(expected / "console.txt")) {
    const std::string want = read_bytes(expected / "console.txt");
    EXPECT_TRUE(console_text == want) << "console: " << first_difference(console_text, want);
  }

  for (const auto& e : fs::directory_iterator(expected)) {
    const std::string name = e.path().filename().string();
    if (name == "console.txt") continue;
    const fs::path out = work.path() / name;
    if (!fs::exists(out)) {
      ADD_FAILURE() << name << " was not written";
      continue;
    }
    const std::string got = read_bytes(out), want = read_bytes(e.path());
    EXPECT_TRUE(got == want) << name << ": " << first_difference(got, want);
  }
  for (const auto& e : fs::directory_iterator(work.path())) {
    const std::string name = e.path().filename().string();
    if (!inputs.count(name) && !fs::exists(expected / name))
      ADD_FAILURE() << name << " was written but is not among the expected outputs";
  }
}

// Without the detailed report (--report none) a run leaves the report empty
// and every other file and the console as the full run's: the report's
// sections are skipped without touching what the other files are made of.
TEST_P(Case, WithoutTheReportEveryOtherFileIsTheSame) {
  const fs::path dir = cases_root() / GetParam();
  const fs::path expected = dir / "expected";
  if (!fs::is_directory(expected)) GTEST_SKIP() << "no expected outputs yet for " << GetParam();

  ScratchDir work;
  copy_inputs(dir, work.path());
  std::istringstream answers(read_bytes(dir / "answers"));
  std::ostringstream console, errors;
  ProgramOptions o;
  o.dir = work.path().string();
  o.report = ReportSelection::parse("none");
  ASSERT_EQ(run_program(o, answers, console, errors), 0) << errors.str();

  if (fs::exists(expected / "console.txt")) {
    EXPECT_TRUE(console.str() == read_bytes(expected / "console.txt"));
  }
  for (const auto& e : fs::directory_iterator(expected)) {
    const std::string name = e.path().filename().string();
    if (name == "console.txt") continue;
    const std::string got = read_bytes(work.path() / name);
    if (name == "REPORT.OUT") {
      EXPECT_TRUE(fs::exists(work.path() / name));
      EXPECT_EQ(got, "");
    } else {
      EXPECT_TRUE(got == read_bytes(e.path()))
          << name << ": " << first_difference(got, read_bytes(e.path()));
    }
  }
}

// A report for chosen cells (given out of order, with an overlapping range)
// is the report of a run of just those cells' records, in run order, on 1
// and 2 threads; the series and annual files are the full run's.
TEST(ReportSelection, ChosenCellsGetTheReportOfARunOfTheirRecordsAlone) {
  const std::vector<int> chosen = {1, 3, 17, 18, 19, 20, 40};
  auto run = [](const std::string& design, const std::string& report, int threads) {
    ScratchDir work;
    copy_inputs(example_dir(), work.path());
    if (!design.empty()) std::ofstream(work.path() / "DESIGN.DAT", std::ios::binary) << design;
    ProgramOptions o;
    o.dir = work.path().string();
    o.all_cells = true;
    o.answers.go = 1;
    o.threads = threads;
    o.report = ReportSelection::parse(report);
    std::istringstream in;
    std::ostringstream console, errors;
    EXPECT_EQ(run_program(o, in, console, errors), 0) << errors.str();
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(work.path()))
      if (e.path().extension() == ".OUT")
        files[e.path().filename().string()] = read_bytes(e.path());
    return files;
  };

  // The chosen records alone, cut from the example's design file.
  const layout::TextFile design =
      layout::TextFile::load((example_dir() / "DESIGN.DAT").string(), "soil and design file");
  layout::LineCursor cursor(design);
  std::string chosen_records;
  for (int cell = 1; cell <= 40; ++cell) {
    RecordLines record = read_record_lines(cursor);
    std::string lines;
    while (!record.at_end()) lines += std::string(record.next()) + "\n";
    if (std::count(chosen.begin(), chosen.end(), cell)) chosen_records += lines;
  }
  const auto alone = run(chosen_records, "all", 1);
  const auto full = run("", "all", 1);
  ASSERT_FALSE(alone.at("REPORT.OUT").empty());
  for (int threads : {1, 2}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const auto selected = run("", "40,17-19,1,3,18-20", threads);
    EXPECT_TRUE(selected.at("REPORT.OUT") == alone.at("REPORT.OUT"))
        << first_difference(selected.at("REPORT.OUT"), alone.at("REPORT.OUT"));
    ASSERT_EQ(selected.size(), full.size());
    for (const auto& [name, bytes] : full) {
      if (name != "REPORT.OUT") {
        EXPECT_TRUE(selected.at(name) == bytes) << name;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, Case, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
}  // namespace lysim::testing
