// End-to-end cases: each folder under tests/cases holds the input files of a
// run, the console answers (`answers`) and, once checked by hand, the
// expected outputs (`expected/`, with `console.txt` for standard output).
// The run happens in a scratch copy; every output file must match byte for
// byte, and no output file may appear that is not expected.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "cli/program.hpp"
#include "support/case_files.hpp"

namespace lysim::testing {
namespace {

// Where two texts first differ, for the failure message.
std::string first_difference(const std::string& got, const std::string& want) {
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  const int line = 1 + static_cast<int>(std::count(want.begin(), want.begin() + i, '\n'));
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

INSTANTIATE_TEST_SUITE_P(EndToEnd, Case, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
}  // namespace lysim::testing
