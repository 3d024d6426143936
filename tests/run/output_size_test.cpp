// The output size estimated before a run against the files runs wrote: the
// stored outputs of the end-to-end cases (units, switch combinations, one
// to six subprofiles) and a run of the example; and the free-space check.
#include <gtest/gtest.h>

#include <sstream>

#include "input/run_parameter_file.hpp"
#include "run/output_size.hpp"
#include "run/run_grid.hpp"
#include "support/case_files.hpp"

namespace lysim::testing {
namespace {

struct Written {
  std::uint64_t report = 0, annual = 0, series = 0;
};

Written sizes_in(const fs::path& dir, const RunParameters& p) {
  Written w;
  auto size = [&](const std::string& name) {
    return fs::exists(dir / name) ? fs::file_size(dir / name) : 0;
  };
  w.report = size(p.report_file_name);
  w.annual = size(p.annual_file_name);
  for (const std::string& s : p.series_file_names) w.series += size(s);
  return w;
}

TEST(OutputSize, SeriesAndAnnualExactReportCloseForEveryCase) {
  for (const std::string& name : case_names()) {
    SCOPED_TRACE(name);
    const fs::path dir = cases_root() / name;
    if (!fs::exists(dir / "expected")) continue;
    std::ostringstream console;
    RunParameters p = read_run_parameters(dir.string(), console);
    p.cell_count = answered_cell_count(dir);
    const OutputEstimate e = estimate_output_size(p, ReportSelection{});
    const Written w = sizes_in(dir / "expected", p);
    EXPECT_EQ(e.series, w.series);
    // Exact but for the file's header, written above each year before 1961
    // of the cell numbered 1.
    EXPECT_LE(e.annual, w.annual);
    EXPECT_LE(w.annual, e.annual + static_cast<std::uint64_t>(p.year_count) * 286);
    // The report's daily lines and tables widen with the subprofiles: the
    // typical profile's sizes are low by up to 2.5 times for four to six
    // subprofiles, and never high by more than half.
    EXPECT_GE(static_cast<double>(e.report), 0.35 * static_cast<double>(w.report));
    EXPECT_LE(static_cast<double>(e.report), 1.5 * static_cast<double>(w.report));
    const OutputEstimate none = estimate_output_size(p, ReportSelection::parse("none"));
    EXPECT_EQ(none.report, 0u);
    EXPECT_EQ(none.total(), e.series + e.annual);
  }
}

TEST(OutputSize, TheExampleRunWritesWhatWasEstimated) {
  ScratchDir work;
  copy_inputs(example_dir(), work.path());
  std::ostringstream console;
  RunParameters p = read_run_parameters(work.path().string(), console);
  p.cell_count = 40;
  const OutputEstimate all = estimate_output_size(p, ReportSelection{});
  const OutputEstimate some = estimate_output_size(p, ReportSelection::parse("1-10"));
  EXPECT_EQ(some.report * 4, all.report);
  // A run with maps keeps their values on the disk meanwhile; with the
  // monthly values of every year, 5 x 12 more 4-byte numbers a cell and year.
  RunParameters with_maps = p;
  with_maps.collect_map_values = true;
  const OutputEstimate maps = estimate_output_size(with_maps, ReportSelection{});
  with_maps.collect_monthly_map_values = true;
  const OutputEstimate monthly = estimate_output_size(with_maps, ReportSelection{});
  EXPECT_GT(maps.map_values, 40u * 4 * 180);
  EXPECT_EQ(monthly.map_values - maps.map_values, 40u * 3 * 12 * 5 * 4);
  EXPECT_EQ(monthly.total() - all.total(), monthly.map_values);
  {
    auto files = open_run_files(p, work.path().string());
    run_grid(p, *files, console);
  }
  const Written w = sizes_in(work.path(), p);
  EXPECT_EQ(all.series, w.series);
  EXPECT_EQ(all.annual, w.annual);
  EXPECT_NEAR(static_cast<double>(all.report), static_cast<double>(w.report),
              static_cast<double>(w.report) / 200);
}

TEST(OutputSize, MoreThanTheFreeSpaceStopsWithBothFiguresAndTheRemedies) {
  ScratchDir work;
  copy_inputs(example_dir(), work.path());
  std::ostringstream console;
  RunParameters p = read_run_parameters(work.path().string(), console);
  auto files = load_run_inputs(p, work.path().string());
  OutputEstimate e;
  EXPECT_EQ(free_space_problem(*files, p, e), "");
  e.report = 4'000'000'000'000'000'000ULL;  // 4 EB
  e.series = 2'000'000;
  const std::string m = free_space_problem(*files, p, e);
  for (const char* part : {"the run would write about 4e+03 PB (detailed report 4e+03 PB, grid "
                           "series 2 MB, annual totals 0 bytes), but the file system of '",
                           " free. ", "--report none", "--no-space-check"})
    EXPECT_NE(m.find(part), std::string::npos) << part << "\n" << m;
  // A run with maps also needs room for the map values it keeps meanwhile.
  e.map_values = 1'000'000;
  EXPECT_NE(free_space_problem(*files, p, e).find("annual totals 0 bytes, map values 1 MB), "),
            std::string::npos);
  EXPECT_EQ(size_text(999), "999 bytes");
  EXPECT_EQ(size_text(5'908'749), "5.91 MB");
  EXPECT_EQ(size_text(117'000'000'000), "117 GB");
}

}  // namespace
}  // namespace lysim::testing
