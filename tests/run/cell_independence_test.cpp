// A cell's outputs must not depend on the cells simulated before it in the
// same state: every value a cell uses is set up or cleared at its start, and
// what lies beyond its layers, segments and subprofiles is never read. The
// cells below run once in one state, one after another (a deep six-subprofile
// profile first, so that the later, shallower cells find its values in every
// table), and once each in a fresh state; the bytes must be the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "input/design_record.hpp"
#include "input/run_parameter_file.hpp"
#include "run/run_files.hpp"
#include "run/run_grid.hpp"
#include "support/case_files.hpp"

namespace lysim::testing {
namespace {

// Lines [first, first + count) of a file, 1-based, each with its line end.
std::string lines_of(const fs::path& p, int first, int count) {
  std::istringstream in(read_bytes(p));
  std::string line, out;
  for (int n = 1; std::getline(in, line); ++n)
    if (n >= first && n < first + count) out += line + "\n";
  return out;
}

struct CellBytes {
  std::string console, report, annual, series;
};

CellBytes take(CellOutput& out) {
  CellBytes b{out.console, out.report, out.annual, {}};
  for (const std::string& x : out.series) b.series += x + "|";
  out.clear();
  return b;
}

// The example's temperatures of days 1 to `last_day` of every year lowered by
// `shift` degrees C: a cold January freezes the soil at once in a cell that
// starts afresh, while a cell that inherited a thaw counter from a mild
// December would freeze days later.
void cool_temperatures(const fs::path& file, double shift, int last_day) {
  std::istringstream in(read_bytes(file));
  std::string line, out;
  for (int n = 1; std::getline(in, line); ++n) {
    if (n > 4) {
      line.resize(65, ' ');
      for (int k = 0; k < 10; ++k) {
        const std::string field = line.substr(5 + 6 * k, 6);
        const int day = 10 * ((n - 5) % 37) + k + 1;
        if (day > last_day || field.find_first_not_of(' ') == std::string::npos) continue;
        char b[16];
        std::snprintf(b, sizeof b, "%6.1f", std::stod(field) - shift);
        line.replace(5 + 6 * k, 6, b);
      }
    }
    out += line + "\n";
  }
  std::ofstream(file, std::ios::binary) << out;
}

void expect_cells_independent(double cooling, int last_cool_day) {
  ScratchDir work;
  copy_inputs(example_dir(), work.path());
  if (cooling != 0) cool_temperatures(work.path() / "SEA_TEMPER_4Y.DAT", cooling, last_cool_day);
  // Cell 1: the 13-layer, six-subprofile record (three lines); then example
  // records of 3, 8 and 12 layers and the first again.
  const fs::path example_design = example_dir() / "DESIGN.DAT";
  std::string design = lines_of(cases_root() / "six_subprofiles" / "DESIGN.DAT", 1, 3);
  design += lines_of(example_design, 1, 1);
  {
    // The example's records of 8 and 12 layers (two lines each).
    std::istringstream in(read_bytes(example_design));
    std::string line;
    int taken = 0;
    for (int n = 1; std::getline(in, line) && taken < 2; ++n) {
      const int layers = std::stoi(line.substr(110, 10));
      if (layers == 8 || layers == 12) {
        std::string next;
        std::getline(in, next);
        ++n;
        design += line + "\n" + next + "\n";
        ++taken;
      } else if (layers > 6) {
        std::getline(in, line);
        ++n;
      }
    }
    ASSERT_EQ(taken, 2);
  }
  design += lines_of(example_design, 1, 1);
  std::ofstream(work.path() / "DESIGN.DAT", std::ios::binary) << design;
  constexpr int kCells = 5;

  std::ostringstream console;
  RunParameters p = read_run_parameters(work.path().string(), console);
  p.cell_count = kCells;
  auto files = open_run_files(p, work.path().string());

  auto new_state = [&] {
    auto s = std::make_unique<SimulationState>();
    s->run = &p;
    return s;
  };
  const auto weather = files->climate->weather({1, 1});

  std::vector<CellBytes> in_sequence;
  {
    auto s = new_state();
    CellOutput out;
    layout::FileLines records(files->design_path, "soil and design file");
    for (int cell = 1; cell <= kCells; ++cell) {
      s->calendar.cell_ordinal = cell;
      simulate_cell(*s, *weather, records, out);
      in_sequence.push_back(take(out));
    }
  }
  for (int cell = 2; cell <= kCells; ++cell) {
    layout::FileLines records(files->design_path, "soil and design file");
    {
      auto skip = new_state();
      std::string lines;  // of the records passed over
      skip->notes.console = &lines;
      for (int k = 1; k < cell; ++k) read_cell_record(*skip, records);
    }
    auto s = new_state();
    s->calendar.cell_ordinal = cell;
    CellOutput out;
    simulate_cell(*s, *weather, records, out);
    const CellBytes alone = take(out);
    const CellBytes& after = in_sequence[static_cast<std::size_t>(cell - 1)];
    EXPECT_FALSE(alone.report.empty());
    EXPECT_EQ(alone.console, after.console) << "cell " << cell;
    EXPECT_EQ(alone.report, after.report) << "cell " << cell;
    EXPECT_EQ(alone.annual, after.annual) << "cell " << cell;
    EXPECT_EQ(alone.series, after.series) << "cell " << cell;
  }
}

TEST(CellIndependence, SameBytesAfterAnyPredecessor) { expect_cells_independent(0, 0); }

TEST(CellIndependence, SameBytesAfterAnyPredecessorWithFrozenSoil) {
  expect_cells_independent(9, 366);  // frozen most winters
  expect_cells_independent(15, 31);  // a mild December, then a hard frost
}

}  // namespace
}  // namespace lysim::testing
