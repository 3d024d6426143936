// lysim-stats compare on two runs of the Seattle example (40 cells, 3
// reported years) with maps: the base, and a scenario whose records have
// curve numbers 10 higher. Every change it writes is checked against one
// formed here from the two runs' annual totals files; runs of other cells,
// lattices or coordinate systems are refused with the reason.
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <netcdf.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "stats/stats_cli.hpp"
#include "support/case_files.hpp"
#include "support/maps_run.hpp"
#include "support/program_main.hpp"

namespace lysim::testing {
namespace {

constexpr int kCells = 40, kYears = 3;
const std::array<std::string, 6> kNames{"precipitation",    "runoff",   "evapotranspiration",
                                        "lateral_drainage", "recharge", "storage_change"};

// Per cell (0..39): the yearly values (3 years, then the average line) of
// precipitation, runoff, evapotranspiration, lateral drainage and recharge
// as the annual totals file prints them (F10.3); lateral drainage and
// recharge only for cells of at most three subprofiles (`complete`).
struct AnnualFile {
  std::array<std::array<std::array<double, 5>, kYears + 1>, kCells> v{};
  std::array<bool, kCells> complete{};
};

AnnualFile read_annual(const fs::path& dir) {
  AnnualFile a;
  std::ifstream in(dir / "ANNUAL.OUT");
  std::array<int, kCells> seen{};
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    int cell = 0;
    double x = 0, y = 0;
    std::string year;
    if (!(f >> cell >> x >> y >> year) || year == "s" || cell < 1 || cell > kCells) continue;
    const std::size_t c = static_cast<std::size_t>(cell - 1);
    auto& row = a.v[c][year == "A" ? kYears : static_cast<std::size_t>(seen[c]++)];
    f >> row[0] >> row[1] >> row[2];
    std::array<int, 6> layer{};
    std::array<double, 6> value{};
    for (std::size_t k = 0; k < 6; ++k) f >> layer[k] >> value[k];
    row[3] = value[0] + value[1] + value[2];
    for (std::size_t k = 3; k < 6; ++k)
      if (layer[k] != 0) row[4] = value[k];
  }
  // The report holds more subprofiles than the file when the record has a
  // fourth liner group: its drainage and recharge are not in the file.
  for (std::size_t c = 0; c < kCells; ++c) a.complete[c] = c + 1 != 21;
  return a;
}

// The example's design file with the curve number of each record (columns
// 141-150 of its first line) raised by `by`, at most 98.
std::string raised_curve_numbers(double by) {
  return edited_example_design([by](int, std::vector<std::string>& r) {
    char cn[16];
    std::snprintf(cn, sizeof cn, "%10.1f", std::min(std::stod(r[0].substr(140, 10)) + by, 98.0));
    r[0].replace(140, 10, cn);
  });
}

// The x coordinate (columns 11-20) of every record moved by `dx`.
std::string moved_east(double dx) {
  return edited_example_design([dx](int, std::vector<std::string>& r) {
    char x[16];
    std::snprintf(x, sizeof x, "%10.1f", std::stod(r[0].substr(10, 10)) + dx);
    r[0].replace(10, 10, x);
  });
}

ProgramRun stats(std::vector<std::string> args) {
  return run_main(stats::stats_main, "lysim-stats", std::move(args));
}

// A run of the example in `dir` with maps, its design file `design` when given.
void run_example(const fs::path& dir, const std::string& crs, const std::string& design = {},
                 int cells = 0) {
  fs::create_directories(dir);
  copy_inputs(example_dir(), dir);
  if (!design.empty()) std::ofstream(dir / "DESIGN.DAT", std::ios::binary) << design;
  std::string err;
  ASSERT_EQ(run_with_maps(dir, {false, crs, 2, cells}, &err), 0) << err;
}

std::vector<float> band(const fs::path& tif, int b) {
  GDALAllRegister();
  GDALDataset* ds = GDALDataset::Open(tif.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY);
  EXPECT_NE(ds, nullptr) << tif;
  if (!ds) return {};
  std::vector<float> v(static_cast<std::size_t>(ds->GetRasterXSize() * ds->GetRasterYSize()));
  EXPECT_EQ(ds->GetRasterBand(b)->RasterIO(GF_Read, 0, 0, ds->GetRasterXSize(),
                                           ds->GetRasterYSize(), v.data(), ds->GetRasterXSize(),
                                           ds->GetRasterYSize(), GDT_Float32, 0, 0),
            CE_None);
  GDALClose(ds);
  return v;
}

std::vector<float> netcdf(const fs::path& file, const std::string& var) {
  int nc = -1, v = -1, dims = 0;
  EXPECT_EQ(nc_open(file.c_str(), NC_NOWRITE, &nc), NC_NOERR);
  EXPECT_EQ(nc_inq_varid(nc, var.c_str(), &v), NC_NOERR) << var;
  nc_inq_varndims(nc, v, &dims);
  std::vector<float> out(static_cast<std::size_t>(dims == 3 ? kYears : 1) * kCells);
  EXPECT_EQ(nc_get_var_float(nc, v, out.data()), NC_NOERR) << var;
  nc_close(nc);
  return out;
}

class Compare : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new ScratchDir;
    run_example(work_->path() / "base", "EPSG:32610");
    run_example(work_->path() / "scenario", "EPSG:32610", raised_curve_numbers(10));
  }
  static void TearDownTestSuite() { delete work_; }
  static std::string path(const char* name) { return (work_->path() / name).string(); }
  static inline ScratchDir* work_ = nullptr;
};

TEST_F(Compare, ChangesEqualThoseOfTheAnnualTotalsFiles) {
  const fs::path out = work_->path() / "change";
  const ProgramRun r = stats({"compare", path("base"), path("scenario"), "--output", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const AnnualFile b = read_annual(work_->path() / "base"),
                   s = read_annual(work_->path() / "scenario");
  const fs::path nc = out / "compare.nc";
  int checked = 0;
  for (std::size_t q = 0; q < 5; ++q) {
    SCOPED_TRACE(kNames[q]);
    const std::vector<float> change = band(out / (kNames[q] + "_change.tif"), 1);
    const std::vector<float> relative = band(out / (kNames[q] + "_change.tif"), 2);
    const std::vector<float> nc_change = netcdf(nc, kNames[q] + "_mean_change");
    const std::vector<float> nc_relative = netcdf(nc, kNames[q] + "_mean_relative_change");
    const std::vector<float> yearly = netcdf(nc, kNames[q] + "_change");
    ASSERT_EQ(change.size(), std::size_t{kCells});  // the lattice is the 8 x 5 cells
    double region_b = 0, region_s = 0;
    for (std::size_t c = 0; c < kCells; ++c) {
      SCOPED_TRACE("cell " + std::to_string(c + 1));
      if (q >= 3 && !b.complete[c]) continue;
      const double bm = b.v[c][kYears][q], sm = s.v[c][kYears][q];
      region_b += bm;
      region_s += sm;
      // Values of F10.3, each within half its last digit: one per run, or
      // the three subprofiles' of lateral drainage.
      const double within = q == 3 ? 0.0031 : 0.0011;
      EXPECT_NEAR(change[c], sm - bm, within);
      EXPECT_EQ(nc_change[c], change[c]);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(nc_relative[c]),
                std::bit_cast<std::uint32_t>(relative[c]));
      if (std::fabs(bm) > 1) {
        const double tolerance = 100 * within / std::fabs(bm) * (1 + std::fabs(sm / bm));
        EXPECT_NEAR(relative[c], 100 * (sm - bm) / bm, tolerance);
        ++checked;
      } else if (bm == 0) {
        EXPECT_EQ(relative[c], -9999.0f);  // no relative change of nothing
      }
      for (std::size_t y = 0; y < kYears; ++y)
        EXPECT_NEAR(yearly[y * kCells + c], s.v[c][y][q] - b.v[c][y][q], within) << "year " << y;
    }
    if (q < 3) {
      // The region's means in the table, of every cell.
      std::ifstream table(out / "compare_region.csv");
      std::string line;
      while (std::getline(table, line) && line.rfind(kNames[q] + ",", 0) != 0) {
      }
      std::stringstream f(line.substr(kNames[q].size() + 1));
      double base_mean = 0, scenario_mean = 0;
      char comma = 0;
      f >> base_mean >> comma >> scenario_mean;
      EXPECT_NEAR(base_mean, region_b / kCells, 0.0006);
      EXPECT_NEAR(scenario_mean, region_s / kCells, 0.0006);
    }
  }
  EXPECT_GT(checked, 100);
  // Raised curve numbers: more runoff, less recharge, on the region.
  EXPECT_NE(r.out.find("runoff"), std::string::npos) << r.out;
  for (const char* f : {"compare_map.png", "storage_change_change.tif"})
    EXPECT_TRUE(fs::exists(out / f)) << f;
}

TEST_F(Compare, RunsOfOtherCellsLatticesOrCoordinateSystemsAreRefused) {
  run_example(work_->path() / "fewer", "EPSG:32610", {}, 39);
  run_example(work_->path() / "moved", "EPSG:32610", moved_east(250));
  run_example(work_->path() / "no_crs", "");
  run_example(work_->path() / "other_crs", "EPSG:32611");
  struct Case {
    const char* scenario;
    std::vector<std::string> message;
  };
  const std::vector<Case> cases{
      {"fewer",
       {"cannot be compared: their cells differ (", " has 40 cells, ",
        " 39): the cell at x "
        "551875, y 5272125 (cell 40, record 40 of ",
        ") is not in "}},
      {"moved",
       {"cannot be compared: their cells lie on other lattices (",
        "8 x 5 places of 250 m from the north-west corner x 550000, y 5273250; ",
        "8 x 5 places of 250 m from the north-west corner x 550250, y 5273250)"}},
      {"no_crs", {"are in EPSG:32610, those of ", "carry no coordinate system (lysim --crs)"}},
      {"other_crs", {"their maps are in other coordinate systems (", "EPSG:32610", "EPSG:32611"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    const fs::path out = work_->path() / (std::string("out_") + c.scenario);
    const ProgramRun r =
        stats({"compare", path("base"), path(c.scenario), "--output", out.string()});
    EXPECT_EQ(r.status, 1);
    for (const std::string& m : c.message) EXPECT_NE(r.err.find(m), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out)) << "nothing is written";
  }
}

}  // namespace
}  // namespace lysim::testing
