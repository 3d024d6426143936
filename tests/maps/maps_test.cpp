// Maps of a run, read back with GDAL and cairo: the Seattle example with one
// interior cell taken out of its design file, run once with --maps and
// --crs EPSG:32610. Its NetCDF and GeoTIFF grids must have the example's
// lattice and coordinate system, no-data where the cell is missing, and the
// values of the text files (the report's annual sections, the annual totals
// file, a grid series file) to their printed precision, for every cell,
// including the landfill cells with four subprofiles.
#include <cairo.h>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "base/errors.hpp"
#include "cli/cli.hpp"
#include "cli/program.hpp"
#include "input/record_lines.hpp"
#include "layout/layout.hpp"
#include "maps/map_files.hpp"
#include "maps/map_grid.hpp"
#include "support/case_files.hpp"
#include "support/maps_run.hpp"
#include "support/program_process.hpp"
#include "support/report_text.hpp"

namespace lysim::testing {
namespace {

constexpr int kRemoved = 14;  // record taken out: row 2, column 6 of the 8 x 5 example
constexpr int kColumns = 8, kRows = 5;
constexpr double kWest = 550000, kNorth = 5273250;

// Writes the example's design file to `to` without the record of cell `skip`
// (0: all records); returns the number of records written.
int copy_design(const fs::path& to, int skip) {
  layout::FileLines in((example_dir() / "DESIGN.DAT").string(), "design");
  std::ofstream out(to, std::ios::binary);
  int written = 0;
  for (int cell = 1; !in.at_end(); ++cell) {
    RecordLines r = read_record_lines(in);
    while (!r.at_end()) {
      const std::string line(r.next());
      if (cell != skip) out << line << '\n';
    }
    if (cell != skip) ++written;
  }
  return written;
}

struct Dataset {
  std::unique_ptr<GDALDataset, void (*)(GDALDataset*)> d{nullptr,
                                                         [](GDALDataset* p) { GDALClose(p); }};
};

Dataset open(const std::string& name) {
  GDALAllRegister();
  Dataset ds;
  ds.d.reset(GDALDataset::Open(name.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
  return ds;
}

std::vector<float> band(GDALDataset& d, int b) {
  const int w = d.GetRasterXSize(), h = d.GetRasterYSize();
  std::vector<float> v(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  EXPECT_EQ(d.GetRasterBand(b)->RasterIO(GF_Read, 0, 0, w, h, v.data(), w, h, GDT_Float32, 0, 0),
            CE_None);
  return v;
}

class ExampleMaps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new ScratchDir;
    copy_inputs(example_dir(), work_->path());
    cells_ = copy_design(work_->path() / "DESIGN.DAT", kRemoved);
    status_ = run_with_maps(work_->path(), {false, "EPSG:32610"});
  }
  static void TearDownTestSuite() { delete work_; }
  static fs::path maps() { return work_->path() / "maps"; }

  // Pixel of the n-th record of the design file as written (cell numbers
  // above the removed one moved up by one).
  static std::size_t pixel_of_record(int n) {
    const int cell = n < kRemoved ? n : n + 1;
    return static_cast<std::size_t>(cell - 1);  // the example is row by row, 8 a row
  }

  static inline ScratchDir* work_ = nullptr;
  static inline int cells_ = 0;
  static inline int status_ = -1;
};

TEST_F(ExampleMaps, GeoTiffsHaveTheLatticeTheCrsAndNoDataWhereACellIsMissing) {
  ASSERT_EQ(status_, 0);
  for (const char* name : {"precipitation", "runoff", "evapotranspiration", "lateral_drainage",
                           "recharge", "storage_change"}) {
    SCOPED_TRACE(name);
    Dataset ds = open((maps() / (std::string(name) + "_mean.tif")).string());
    ASSERT_TRUE(ds.d);
    EXPECT_EQ(ds.d->GetRasterXSize(), kColumns);
    EXPECT_EQ(ds.d->GetRasterYSize(), kRows);
    EXPECT_EQ(ds.d->GetRasterCount(), 1);
    std::array<double, 6> t{};
    ASSERT_EQ(ds.d->GetGeoTransform(t.data()), CE_None);
    EXPECT_EQ(t, (std::array<double, 6>{kWest, 250, 0, kNorth, 0, -250}));
    const OGRSpatialReference* srs = ds.d->GetSpatialRef();
    ASSERT_NE(srs, nullptr);
    EXPECT_STREQ(srs->GetAuthorityCode(nullptr), "32610");
    int has = 0;
    EXPECT_EQ(ds.d->GetRasterBand(1)->GetNoDataValue(&has), maps::kNoData);
    EXPECT_TRUE(has);
    const auto v = band(*ds.d, 1);
    EXPECT_EQ(v[kRemoved - 1], maps::kNoData);
    int data = 0;
    for (float x : v) data += x != maps::kNoData;
    EXPECT_EQ(data, cells_);
  }
}

// Every cell and year of the NetCDF file against the report's annual
// sections (printed with 2 to 6 decimals).
TEST_F(ExampleMaps, NetCdfYearsEqualTheReportForEveryCell) {
  ASSERT_EQ(status_, 0);
  const auto report = report_years(work_->path() / "REPORT.OUT");
  ASSERT_EQ(report.size() % static_cast<std::size_t>(cells_), 0u);
  const int years = static_cast<int>(report.size()) / cells_;
  ASSERT_GT(years, 1);
  struct Q {
    const char* name;
    double ReportYear::*field;
    double tolerance;  // half the printed last digit, or sums of such
  };
  const std::array<Q, 6> quantities{{{"precipitation", &ReportYear::precipitation, 0.0051},
                                     {"runoff", &ReportYear::runoff, 0.00051},
                                     {"evapotranspiration", &ReportYear::et, 0.00051},
                                     {"lateral_drainage", &ReportYear::drainage, 0.0002},
                                     {"recharge", &ReportYear::bottom, 0.00002},
                                     {"storage_change", &ReportYear::storage, 0.00051}}};
  int four_subprofiles = 0;
  for (int n = 1; n <= cells_; ++n)
    four_subprofiles +=
        report[static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(years)].subprofiles == 4;
  EXPECT_GT(four_subprofiles, 0) << "the example should have landfill cells with four subprofiles";

  for (const Q& q : quantities) {
    SCOPED_TRACE(q.name);
    Dataset ds = open("NETCDF:\"" + (maps() / "lysim_maps.nc").string() + "\":" + q.name);
    ASSERT_TRUE(ds.d);
    ASSERT_EQ(ds.d->GetRasterCount(), years);
    EXPECT_EQ(ds.d->GetRasterXSize(), kColumns);
    EXPECT_EQ(ds.d->GetRasterYSize(), kRows);
    std::array<double, 6> t{};
    ASSERT_EQ(ds.d->GetGeoTransform(t.data()), CE_None);
    EXPECT_EQ(t, (std::array<double, 6>{kWest, 250, 0, kNorth, 0, -250}));
    ASSERT_NE(ds.d->GetSpatialRef(), nullptr);
    EXPECT_STREQ(ds.d->GetSpatialRef()->GetAuthorityCode(nullptr), "32610");
    for (int y = 1; y <= years; ++y) {
      const auto v = band(*ds.d, y);
      EXPECT_EQ(v[kRemoved - 1], maps::kNoData);
      for (int n = 1; n <= cells_; ++n) {
        const ReportYear& r = report[static_cast<std::size_t>((n - 1) * years + y - 1)];
        EXPECT_NEAR(v[pixel_of_record(n)], r.*q.field, q.tolerance)
            << "record " << n << ", year " << r.year << ", " << r.subprofiles << " subprofiles";
      }
    }
  }
}

// The annual totals file's year lines and averages, and the monthly totals
// of the first grid series file, at a few cells (natural soils and a
// landfill cell with four subprofiles).
TEST_F(ExampleMaps, ValuesEqualTheAnnualAndSeriesFiles) {
  ASSERT_EQ(status_, 0);
  // Annual file lines: cell, x, y, year, P, R, ET, 3 x (layer, drainage), 3 x (layer, perc).
  std::map<int, std::vector<std::vector<double>>> years;
  std::map<int, std::vector<double>> averages;
  {
    std::ifstream in(work_->path() / "ANNUAL.OUT");
    std::string line;
    int last_cell = 0;
    while (std::getline(in, line)) {
      if (line.size() < 40 || line.find("MAILLE") != std::string::npos ||
          line.find("ANNUAL") != std::string::npos || line.find("   s  ") != std::string::npos)
        continue;
      std::istringstream f(line);
      int cell = 0;
      double x = 0, y = 0;
      std::string year;
      f >> cell >> x >> y >> year;
      std::vector<double> v;
      for (double d; f >> d;) v.push_back(d);
      if (year == "A")
        averages[cell] = v;
      else
        years[cell].push_back(v);
      last_cell = cell;
    }
    ASSERT_GT(last_cell, 0);
  }
  Dataset p = open("NETCDF:\"" + (maps() / "lysim_maps.nc").string() + "\":precipitation");
  Dataset et = open("NETCDF:\"" + (maps() / "lysim_maps.nc").string() + "\":evapotranspiration");
  Dataset mean = open((maps() / "precipitation_mean.tif").string());
  Dataset series =
      open("NETCDF:\"" + (maps() / "lysim_maps.nc").string() + "\":monthly_precipitation");
  ASSERT_TRUE(p.d && et.d && mean.d && series.d);
  ASSERT_EQ(series.d->GetRasterCount(), 12);

  // Series file 1: the record's line, its 12 monthly totals (F12.4 after 1X).
  std::map<int, std::vector<double>> monthly;
  {
    std::ifstream in(work_->path() / "S01_PRECIPITATION.OUT");
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() < 2400 || line.find("NMAILLE") == 0) continue;
      const int cell = std::stoi(line.substr(0, 6));
      for (int m = 0; m < 12; ++m)
        monthly[cell].push_back(std::stod(line.substr(2224 + 13 * m, 13)));
    }
  }

  // Records 1, 9 and 21: natural soils; record 22 (cell 23): landfill.
  for (int n : {1, 9, 21, 22}) {
    SCOPED_TRACE("record " + std::to_string(n));
    const int cell = n < kRemoved ? n : n + 1;
    const std::size_t px = pixel_of_record(n);
    ASSERT_EQ(years[cell].size(), static_cast<std::size_t>(p.d->GetRasterCount()));
    for (int y = 1; y <= p.d->GetRasterCount(); ++y) {
      const auto& line = years[cell][static_cast<std::size_t>(y - 1)];
      EXPECT_NEAR(band(*p.d, y)[px], line[0], 0.00051);
      EXPECT_NEAR(band(*et.d, y)[px], line[2], 0.00051);
    }
    EXPECT_NEAR(band(*mean.d, 1)[px], averages[cell][0], 0.00051);
    for (int m = 1; m <= 12; ++m)
      EXPECT_NEAR(band(*series.d, m)[px], monthly[cell][static_cast<std::size_t>(m - 1)], 0.00006);
  }
}

TEST_F(ExampleMaps, PngDecodesAtItsSizeWithNoDataInGrey) {
  ASSERT_EQ(status_, 0);
  cairo_surface_t* png = cairo_image_surface_create_from_png((maps() / "recharge_map.png").c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  maps::MapGrid g;
  g.columns = kColumns;
  g.rows = kRows;
  const maps::PageLayout L = maps::page_layout(g);
  EXPECT_EQ(cairo_image_surface_get_width(png), L.width);
  EXPECT_EQ(cairo_image_surface_get_height(png), L.height);
  const unsigned char* data = cairo_image_surface_get_data(png);
  const int stride = cairo_image_surface_get_stride(png);
  auto rgb = [&](int col, int row) {
    const int x = static_cast<int>(L.map_left + (col + 0.5) * L.cell_pixels);
    const int y = static_cast<int>(L.map_top + (row + 0.5) * L.cell_pixels);
    std::uint32_t v = 0;
    std::memcpy(&v, data + static_cast<std::ptrdiff_t>(y) * stride + std::ptrdiff_t{4} * x, 4);
    return std::array<int, 3>{static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255),
                              static_cast<int>(v & 255)};
  };
  const int g0 = maps::kNoDataGrey;
  EXPECT_EQ(rgb((kRemoved - 1) % kColumns, (kRemoved - 1) / kColumns),
            (std::array<int, 3>{g0, g0, g0}));
  for (auto [c, r] : {std::pair{0, 0}, std::pair{7, 4}, std::pair{3, 2}})
    EXPECT_NE(rgb(c, r), (std::array<int, 3>{g0, g0, g0})) << c << "," << r;
  cairo_surface_destroy(png);
}

// ---- the lattice ----

struct LatticeCase {
  const char* name;
  std::vector<maps::CellPlace> cells;
  std::vector<std::string> named;  // in the message; empty: no error
};

class Lattice : public ::testing::TestWithParam<LatticeCase> {};

TEST_P(Lattice, OffLatticeOrSharedPlacesAreNamed) {
  const LatticeCase& c = GetParam();
  if (c.named.empty()) {
    const maps::MapGrid g = maps::make_map_grid(c.cells, "DESIGN.DAT");
    EXPECT_EQ(g.index.size(), c.cells.size());
    return;
  }
  try {
    maps::make_map_grid(c.cells, "DESIGN.DAT");
    FAIL() << "no error";
  } catch (const InputError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("DESIGN.DAT"), std::string::npos) << m;
    for (const auto& n : c.named) EXPECT_NE(m.find(n), std::string::npos) << n << " in " << m;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Maps, Lattice,
    ::testing::Values(
        LatticeCase{"on_lattice", {{1, 1, 125, 125}, {2, 2, 625, 125}, {3, 3, 125, -375.0}}, {}},
        LatticeCase{"ten_metres_east",
                    {{1, 1, 125, 125}, {2, 2, 375, 125}, {3, 3, 635, 125}},
                    {"cell 3 (line 3, x 635.0, y 125.0)", "off the 250 m lattice"}},
        LatticeCase{"half_a_cell_north",
                    {{1, 1, 125, 125}, {2, 2, 375, 125}, {7, 9, 375, 250}},
                    {"cell 7 (line 9"}},
        LatticeCase{"two_records_one_place",
                    {{1, 1, 125, 125}, {2, 2, 375, 125}, {5, 6, 375, 125}},
                    {"cell 2 (line 2, x 375.0, y 125.0) and cell 5 (line 6"}}),
    [](const auto& p) { return std::string(p.param.name); });

// From the command line: a cell off the lattice stops the run before its
// first cell with status 1; a CRS that is not projected in metres is a bad
// command line.
TEST(MapsCommandLine, LatticeErrorBeforeTheRunAndBadCrs) {
  ScratchDir work;
  copy_inputs(example_dir(), work.path());
  {
    std::string design = read_bytes(example_dir() / "DESIGN.DAT");
    const std::string from = "         5  551125.0 5273125.0";
    const std::size_t at = design.find(from);
    ASSERT_NE(at, std::string::npos);
    design.replace(at, from.size(), "         5  551135.0 5273125.0");
    std::ofstream(work.path() / "DESIGN.DAT", std::ios::binary) << design;
  }
  const std::string dir = work.path().string();
  {
    std::istringstream in;
    std::ostringstream out, err;
    const char* argv[] = {"lysim", "--yes", "--cells", "all", dir.c_str(), "--maps"};
    EXPECT_EQ(lysim_main(6, argv, in, out, err, false), 1);
    EXPECT_NE(err.str().find("cell 5 (line 5, x 551135.0, y 5273125.0)"), std::string::npos)
        << err.str();
    EXPECT_EQ(out.str().find("maille    "), std::string::npos) << "no cell may run";
  }
  {
    std::istringstream in;
    std::ostringstream out, err;
    const char* argv[] = {"lysim", "--yes", dir.c_str(), "--maps", "--crs", "EPSG:4326"};
    EXPECT_EQ(lysim_main(6, argv, in, out, err, false), 2);
    EXPECT_NE(err.str().find("not a projected coordinate system"), std::string::npos) << err.str();
  }
  {
    // Without --maps nothing of the lattice is checked.
    std::istringstream in;
    std::ostringstream out, err;
    const char* argv[] = {"lysim", "--yes", "--cells", "1", dir.c_str()};
    EXPECT_EQ(lysim_main(5, argv, in, out, err, false), 0) << err.str();
    EXPECT_FALSE(fs::exists(work.path() / "maps"));
  }
}

// The map writers are a module loaded by a run with maps: a module that is
// missing, or a library that is not one, stops the run before its first
// cell (status 1, no output file written) with a message naming the file and
// how to point at the right one, also when a --crs is given to be checked
// by it. The program runs in a process of its own, since a module once
// loaded stays loaded.
TEST(MapsModule, MissingOrForeignModuleStopsTheRunBeforeItsFirstCell) {
  const struct {
    const char* module;
    const char* message;
    const char* options = "";
  } cases[] = {
      {"/nonexistent/lysim-maps.so", "cannot open shared object file"},
      {"/lib/x86_64-linux-gnu/libm.so.6", "it is not a lysim map module"},
      {"/nonexistent/lysim-maps.so", "cannot open shared object file", " --crs EPSG:32610"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.module) + c.options);
    ScratchDir work;
    copy_inputs(example_dir(), work.path());
    const fs::path err = work.path() / "stderr.txt";
    std::vector<std::string> argv = {LYSIM_EXECUTABLE,     "--yes", "--cells", "all", "--quiet",
                                     work.path().string(), "--maps"};
    std::istringstream more(c.options);
    for (std::string o; more >> o;) argv.push_back(o);
    EXPECT_EQ(
        ProgramProcess::run(
            argv, err, {"", "/dev/null", {std::string("LYSIM_MAPS_MODULE=") + c.module}, false}),
        1);
    const std::string text = read_bytes(err);
    EXPECT_NE(text.find(std::string("the map writers (") + c.module + ") cannot be loaded"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_NE(text.find("LYSIM_MAPS_MODULE"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(work.path() / "REPORT.OUT"));
  }
}

}  // namespace
}  // namespace lysim::testing
