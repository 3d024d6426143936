// The annual water budget balance is a conservation check of the whole day's
// chain: precipitation - runoff - et - storage change - lateral drainage -
// deepest percolation (+ subsurface inflow) should be rounding noise. These
// tests run the example grid and every case folder and report the largest
// |balance| / precipitation over all their cell-years.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "input/run_parameter_file.hpp"
#include "run/run_files.hpp"
#include "run/run_grid.hpp"
#include "support/case_files.hpp"

namespace lysim::testing {
namespace {

// Bound on |balance| / precipitation: the annual totals are 32-bit sums of
// 365 or 366 daily values, each addition rounding by up to 3e-8 of the total,
// so an honest balance is of the order of 1e-6 of the precipitation.
constexpr float kBalanceBound = 1e-5f;

BalanceWatch run_folder(const fs::path& from, int cells) {
  ScratchDir work;
  copy_inputs(from, work.path());
  std::ostringstream console;
  RunParameters p = read_run_parameters(work.path().string(), console);
  auto files = open_run_files(p, work.path().string());
  p.cell_count = cells;
  BalanceWatch watch;
  RunOptions options;
  options.watch = &watch;
  run_grid(p, *files, console, options);
  return watch;
}

void report(const std::string& what, const BalanceWatch& w) {
  std::printf(
      "%s: %lld reported cell-years; largest |balance|/precipitation %.3g (cell %d, %d, "
      "balance %.6g in); warm-up years %.3g (cell %d, %d)\n",
      what.c_str(), w.cell_years, w.reported.ratio, w.reported.cell_number, w.reported.year,
      w.reported.balance, w.warm_up.ratio, w.warm_up.cell_number, w.warm_up.year);
}

TEST(WaterBudget, ExampleGrid) {
  const BalanceWatch w = run_folder(example_dir(), 40);
  report("example", w);
  EXPECT_EQ(w.cell_years, 40 * 3);
  EXPECT_LT(w.reported.ratio, kBalanceBound);
  EXPECT_LT(w.warm_up.ratio, kBalanceBound);
}

TEST(WaterBudget, Cases) {
  for (const std::string& name : case_names()) {
    const fs::path dir = cases_root() / name;
    const BalanceWatch w = run_folder(dir, answered_cell_count(dir));
    report(name, w);
    EXPECT_LT(w.reported.ratio, kBalanceBound) << name;
    EXPECT_LT(w.warm_up.ratio, kBalanceBound) << name;
  }
}

}  // namespace
}  // namespace lysim::testing
