// lysim-stats on the Seattle example (40 cells, 3 reported years), run once
// with --maps --maps-monthly --crs EPSG:32610. Every value it writes is
// checked against sums formed here from the run's own text files: the
// annual totals file (precipitation, runoff, evapotranspiration), the
// report's annual sections (lateral drainage, the last percolation line,
// the change of storage) and its monthly sections, to their printed
// precision.
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <netcdf.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <sstream>

#include "stats/modflow.hpp"
#include "stats/output_files.hpp"
#include "stats/stats_cli.hpp"
#include "support/case_files.hpp"
#include "support/maps_run.hpp"
#include "support/program_main.hpp"
#include "support/report_text.hpp"

namespace lysim::testing {
namespace {

// The 40 cells lie in 5 rows of 8, so a zero-based cell number n gives its row as n / 8 and its
// column as n % 8.
constexpr int kCells = 40, kColumns = 8;
// The outer north-west corner of the lattice, not a cell centre: the first 250 m cell has its
// centre at x 550125, y 5273125.
constexpr double kWest = 550000, kNorth = 5273250;
// The position in this list is the quantity index q used throughout: it selects the column of the
// annual values and the entry of the tolerance arrays. The first five also index the monthly
// values; the change of storage comes last because it has no monthly counterpart.
const std::array<std::string, 6> kNames{"precipitation",    "runoff",   "evapotranspiration",
                                        "lateral_drainage", "recharge", "storage_change"};

// ---- the run's text files, read on their own ----

// Half the last printed digit of each quantity: annual totals file (P, R,
// ET: F10.3), report annual section (drainage F14.4, percolation F16.6,
// storage F13.3), report monthly section (P 1 decimal, R and ET 2,
// drainage and percolation 3); lateral drainage is the sum of up to four
// printed lines.
constexpr std::array<double, 6> kAnnualHalf{0.0005, 0.0005, 0.0005, 4 * 0.00005, 0.0000005, 0.0005};
constexpr std::array<double, 5> kMonthlyHalf{0.05, 0.005, 0.005, 4 * 0.0005, 0.0005};

// Both tables start with the zero-based cell, then the year's position in `years`, not the
// calendar year. Quantities 0 to 2 of `annual` come from the annual totals file, 3 to 5 from the
// report.
struct TextValues {
  // [cell 0..39][year 0..2][quantity 0..5] and [cell][year][month 0..11][quantity 0..4]
  std::vector<std::vector<std::array<double, 6>>> annual;
  std::vector<std::vector<std::array<std::array<double, 5>, 12>>> monthly;
  std::vector<int> years;
};

// Counts from the end of the line because the row labels differ in their number of words. The line
// must hold at least n words and the last n must be numbers, since std::stod throws on anything
// else.
std::vector<double> last_numbers(const std::string& line, std::size_t n) {
  std::istringstream in(line);
  std::vector<std::string> t;
  for (std::string w; in >> w;) t.push_back(w);
  std::vector<double> v;
  for (std::size_t i = t.size() - n; i < t.size(); ++i) v.push_back(std::stod(t[i]));
  return v;
}

// The annual totals file has to be read first: its years tell where the next cell begins in the
// report, and its rows are the ones that later receive drainage, percolation and storage.
TextValues read_text_files(const fs::path& dir) {
  TextValues t;
  t.annual.assign(kCells, {});
  t.monthly.assign(kCells, {});
  {  // Annual totals file: cell, x, y, year, P, R, ET, ...
    std::ifstream in(dir / "ANNUAL.OUT");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream f(line);
      int cell = 0;
      double x = 0, y = 0;
      std::string year;
      // Headings drop out because they do not start with a number. Lines marked "A" or "s" in
      // place of a year are skipped too, as they would add entries to the cell beyond its three
      // reported years.
      if (!(f >> cell >> x >> y >> year) || year == "A" || year == "s" || line.size() < 60)
        continue;
      // Entries 3 to 5 stay zero here and are filled from the report's annual sections at the end
      // of this function.
      std::array<double, 6> v{};
      f >> v[0] >> v[1] >> v[2];
      t.annual[static_cast<std::size_t>(cell - 1)].push_back(v);
      // Taking the years from cell 1 alone lists 2012, 2013 and 2014 once instead of once per
      // cell.
      if (cell == 1) t.years.push_back(std::stoi(year));
    }
  }
  std::ifstream in(dir / "REPORT.OUT");
  std::string line;
  int cell = 0;
  bool in_months = false;
  std::array<std::array<double, 5>, 12>* month = nullptr;
  while (std::getline(in, line)) {
    if (line.find("MONTHLY TOTALS (MM) FOR YEAR") != std::string::npos) {
      // The cell number is not read but counted: a heading for the first reported year opens the
      // next cell. Headings for 2012, 2013, 2014, 2012 therefore belong to cells 1, 1, 1, 2, which
      // relies on the report giving the years of a cell together and in order.
      if (std::stoi(line.substr(line.find("YEAR") + 4)) == t.years.front()) ++cell;
      auto& m = t.monthly[static_cast<std::size_t>(cell - 1)];
      m.emplace_back();
      // Taken anew after every emplace_back, because growing the vector may move its elements and
      // leave an older pointer dangling.
      month = &m.back();
      for (auto& mm : *month) mm.fill(0);
      in_months = true;
      continue;
    }
    if (in_months) {
      // A quantity fills two lines, January to June on the current one and July to December on the
      // next, which this reads from the stream itself. With `add` the values are summed onto those
      // already there, otherwise they replace them.
      auto row = [&](int q, bool add) {
        std::string second;
        std::getline(in, second);
        const auto a = last_numbers(line, 6), b = last_numbers(second, 6);
        for (int m = 0; m < 12; ++m) {
          const double v =
              m < 6 ? a[static_cast<std::size_t>(m)] : b[static_cast<std::size_t>(m - 6)];
          double& to = (*month)[static_cast<std::size_t>(m)][static_cast<std::size_t>(q)];
          to = add ? to + v : v;
        }
      };
      if (line.rfind(" PRECIPITATION", 0) == 0) row(0, false);
      if (line.rfind(" RUNOFF", 0) == 0) row(1, false);
      if (line.rfind(" EVAPOTRANSPIRATION", 0) == 0) row(2, false);
      // A profile may print several lateral drainage lines, so they are added up; this works
      // because the months were set to zero at the heading.
      if (line.rfind(" LATERAL DRAINAGE COLLECTED", 0) == 0) row(3, true);
      if (line.rfind(" PERCOLATION/LEAKAGE THROUGH", 0) == 0) row(4, false);  // the last one stays
      // Leaves the monthly section, so that a later line beginning with one of the labels above is
      // not taken for monthly values.
      if (line.find("MONTHLY SUMMARIES") != std::string::npos ||
          line.find("*****") != std::string::npos)
        in_months = false;
    }
  }
  // Lateral drainage, the last percolation line and the change of storage
  // from the report's annual sections, cell by cell and year by year.
  const std::vector<ReportYear> years = report_years(dir / "REPORT.OUT");
  EXPECT_EQ(years.size(), static_cast<std::size_t>(kCells) * 3);
  // Entries run cell by cell with three years each: i = 7 is the third cell (7 / 3 = 2) in its
  // second year (7 % 3 = 1). The bound keeps the index within the 40 cells even when the count
  // checked above is wrong, as EXPECT does not stop the function.
  for (std::size_t i = 0; i < years.size() && i < std::size_t{kCells} * 3; ++i) {
    auto& y = t.annual[i / 3][i % 3];
    y[3] = years[i].drainage;
    y[4] = years[i].bottom;
    y[5] = years[i].storage;
  }
  return t;
}

// ---- the run, once ----

class Stats : public ::testing::Test {
 protected:
  // The model run is costly, so all tests of the suite share one. Its status is kept rather than
  // asserted here, and the tests that use the run assert it first. The text files can be read only
  // after the run has written them.
  static void SetUpTestSuite() {
    work_ = new ScratchDir;
    copy_inputs(example_dir(), work_->path());
    status_ = run_with_maps(work_->path(), {true, "EPSG:32610"});
    text_ = new TextValues(read_text_files(work_->path()));
  }
  static void TearDownTestSuite() {
    delete text_;
    delete work_;
  }
  static std::string dir() { return work_->path().string(); }
  static const TextValues& text() { return *text_; }

  using Run = ProgramRun;
  static Run stats(std::vector<std::string> args) {
    return run_main(stats::stats_main, "lysim-stats", std::move(args));
  }

  // Static because GoogleTest builds a new fixture object for every test, while the run has to
  // outlive them all. The status starts at -1, so a run that did not take place fails the tests'
  // first assertion.
  static inline ScratchDir* work_ = nullptr;
  static inline TextValues* text_ = nullptr;
  static inline int status_ = -1;
};

std::vector<std::vector<std::string>> read_csv(const fs::path& p) { return read_csv_rows(p); }

// A GeoTIFF of zone codes over the example, in UTM or in longitude and
// latitude; `zone(x, y)` gives the code at a point of UTM zone 10N.
void write_zones(const fs::path& p, bool geographic, bool with_crs,
                 const std::function<int(double, double)>& zone) {
  // The GTiff driver is found by name further down only once the drivers are registered;
  // registering again on a later call does no harm.
  GDALAllRegister();
  OGRSpatialReference utm, wgs;
  utm.importFromEPSG(32610);
  wgs.importFromEPSG(4326);
  // Without this, GDAL 3 follows the EPSG definition of 4326 and expects latitude first. The
  // traditional order puts longitude in x, as the coordinate arrays and the geotransform below
  // assume.
  utm.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  wgs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  std::unique_ptr<OGRCoordinateTransformation> to_utm(
      OGRCreateCoordinateTransformation(&wgs, &utm));
  // 50 m pixels in UTM over 549750..552250, 5271750..5273500; 0.0005 degrees
  // (37 m by 55 m) in longitude and latitude over the same corners.
  double lon[2] = {549750, 552250}, lat[2] = {5273500, 5271750};
  // Until this call lon and lat hold UTM x and y of the north-west and south-east corners;
  // Transform overwrites them with degrees in place.
  std::unique_ptr<OGRCoordinateTransformation>(OGRCreateCoordinateTransformation(&utm, &wgs))
      ->Transform(2, lon, lat);
  // North-up geotransform: west edge, pixel width, no rotation, north edge, no rotation, and a
  // negative height so that rows run southwards. With 50 m pixels, 2500 m by 1750 m gives the 50
  // columns and 35 rows used below.
  const double gt_utm[6] = {549750, 50, 0, 5273500, 0, -50};
  const double gt_geo[6] = {lon[0], 0.0005, 0, lat[0], 0, -0.0005};
  const double* gt = geographic ? gt_geo : gt_utm;
  // The cast cuts off a partial pixel, and the added one makes the raster reach past the east and
  // south corners again.
  const int w = geographic ? static_cast<int>((lon[1] - lon[0]) / 0.0005) + 1 : 50;
  const int h = geographic ? static_cast<int>((lat[0] - lat[1]) / 0.0005) + 1 : 35;
  GDALDataset* ds = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(p.c_str(), w, h, 1,
                                                                             GDT_Int32, nullptr);
  ds->SetGeoTransform(const_cast<double*>(gt));
  // Left out on request, to produce the raster that the test of bad inputs expects to be refused.
  if (with_crs) ds->SetSpatialRef(geographic ? &wgs : &utm);
  std::vector<std::int32_t> v(static_cast<std::size_t>(w * h));
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      // Takes the centre of the pixel, hence the half: the first UTM pixel gives x 549775, y
      // 5273475. For the geographic raster the point is then turned into UTM, because `zone`
      // expects UTM coordinates.
      double x = gt[0] + (c + 0.5) * gt[1], y = gt[3] + (r + 0.5) * gt[5];
      if (geographic) to_utm->Transform(1, &x, &y);
      v[static_cast<std::size_t>(r) * static_cast<std::size_t>(w) + static_cast<std::size_t>(c)] =
          zone(x, y);
    }
  // Makes code 0 mean "no zone", which is how two_zones marks the east column.
  ds->GetRasterBand(1)->SetNoDataValue(0);
  EXPECT_EQ(ds->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, w, h, v.data(), w, h, GDT_Int32, 0, 0),
            CE_None);
  // Closing writes the remaining data to disk; the tool opens the file by its path afterwards.
  GDALClose(ds);
}

// Centre of the n-th cell (0-based) of the example, row by row from the north-west.
double centre_x(std::size_t n) { return kWest + 125 + 250.0 * static_cast<double>(n % kColumns); }
// Rows count southwards, so y falls with n: cell 8 is the first of the second row, at 5273250 -
// 125 - 250 = 5272875.
double centre_y(std::size_t n) {
  const std::size_t row = n / kColumns;
  return kNorth - 125 - 250.0 * static_cast<double>(row);
}

// Two zones split at x = 551000 (centres are 125 m from it), the east column
// (x > 551750) in none, and zone 9 only south of the region.
int two_zones(double x, double y) {
  // Tested before the columns, so the strip south of the region is zone 9 over its whole width.
  // The southernmost centres lie at y 5272125, which is why no cell falls into it.
  if (y < 5272000) return 9;
  if (x > 551750) return 0;
  return x < 551000 ? 1 : 2;
}

struct Expected {
  std::size_t n = 0;
  double mean = 0, min = 0, max = 0, sd = 0;
};
// Needs at least one value, since it divides by the count and dereferences the extremes. The
// deviation is that of a sample, with n - 1: for 1, 2, 3, 4 the mean is 2.5, the squares add up to
// 5 and sd is sqrt(5 / 3) = 1.29. A single value gives 0.
Expected expected(const std::vector<double>& v) {
  Expected e;
  e.n = v.size();
  e.mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
  e.min = *std::min_element(v.begin(), v.end());
  e.max = *std::max_element(v.begin(), v.end());
  double d = 0;
  for (double x : v) d += (x - e.mean) * (x - e.mean);
  e.sd = v.size() > 1 ? std::sqrt(d / static_cast<double>(v.size() - 1)) : 0;
  return e;
}

// Checks every row of a zones CSV against the text files' values: `zone_of`
// gives each cell's zone (-1: none), `value(cell, period label, quantity)`
// the text value and its tolerance.
void check_rows(
    const std::vector<std::vector<std::string>>& rows,
    const std::function<int(std::size_t)>& zone_of,
    const std::function<std::pair<double, double>(std::size_t, const std::string&, int)>& value) {
  ASSERT_GT(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"zone", "period", "quantity", "cells", "area_m2",
                                               "mean", "min", "max", "sd"}));
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    SCOPED_TRACE("row " + std::to_string(r) + ": zone " + row[0] + ", " + row[1] + ", " + row[2]);
    ASSERT_EQ(row.size(), 9u);
    const int zone = std::stoi(row[0]);
    // A name that is not in the list gives index 6, which the next assertion stops before it is
    // used to look up a value.
    const int q =
        static_cast<int>(std::find(kNames.begin(), kNames.end(), row[2]) - kNames.begin());
    ASSERT_LT(q, 6);
    std::vector<double> v;
    double tolerance = 0;
    // Collects the text values of the zone's cells. The tolerance depends on the period and the
    // quantity, not on the cell, so keeping the last one is enough.
    for (std::size_t c = 0; c < kCells; ++c)
      if (zone_of(c) == zone) {
        const auto [x, t] = value(c, row[1], q);
        v.push_back(x);
        tolerance = t;
      }
    EXPECT_EQ(std::stoul(row[3]), v.size());
    EXPECT_EQ(std::stod(row[4]), 62500.0 * static_cast<double>(v.size()));
    // A zone without cells still has its rows, with a count and area of 0 and blank statistics.
    // Returning to the loop here also keeps the empty list away from expected().
    if (v.empty()) {
      EXPECT_EQ(row[5] + row[6] + row[7] + row[8], "");
      continue;
    }
    const Expected e = expected(v);
    // If no value is off by more than the tolerance, neither the mean nor the extremes can be. The
    // relative part leaves room for rounding of large values.
    const double slack = tolerance + 1e-6 * std::abs(e.max);
    EXPECT_NEAR(std::stod(row[5]), e.mean, slack);
    EXPECT_NEAR(std::stod(row[6]), e.min, slack);
    EXPECT_NEAR(std::stod(row[7]), e.max, slack);
    // Errors of up to t per value can shift the deviation by at most t * sqrt(n / (n - 1)), which
    // is 1.41 t for two cells and less for more, so 2.2 leaves a margin.
    EXPECT_NEAR(std::stod(row[8]), e.sd, 2.2 * slack);
  }
}

// The text value of a cell over the months y0-m0 to y1-m1 and its
// tolerance: the years' values (annual sections and file) for whole years,
// else the sum of the months (monthly sections).
std::pair<double, double> span_value(const TextValues& t, std::size_t cell, int y0, int m0, int y1,
                                     int m1, int q) {
  // Turns a calendar year into its position in the tables, which presumes that the reported years
  // follow one another without a gap.
  const auto year = [&](int y) { return static_cast<std::size_t>(y - t.years.front()); };
  double sum = 0, tolerance = 0;
  // Whole years use the annual values, which are printed more finely than twelve months added up.
  // It is also the sole branch that can serve the change of storage: with q = 5 the monthly arrays
  // below have no entry.
  if (m0 == 1 && m1 == 12) {
    for (int y = y0; y <= y1; ++y) {
      sum += t.annual[cell][year(y)][static_cast<std::size_t>(q)];
      tolerance += kAnnualHalf[static_cast<std::size_t>(q)];
    }
    return {sum, tolerance};
  }
  // Months are numbered through as year * 12 + month - 1, so a span may cross a new year. 2012-10
  // to 2013-03 runs from 24153 to 24158, six months; 24153 / 12 gives 2012 back and 24153 % 12
  // gives 9, October. The tolerance grows with every month, to 6 * 0.05 = 0.3 mm for precipitation
  // here.
  for (int k = y0 * 12 + m0 - 1; k <= y1 * 12 + m1 - 1; ++k) {
    sum += t.monthly[cell][year(k / 12)][static_cast<std::size_t>(k % 12)]
                    [static_cast<std::size_t>(q)];
    tolerance += kMonthlyHalf[static_cast<std::size_t>(q)];
  }
  return {sum, tolerance};
}

// A period label of --periods year (2013) or month (2013-05).
std::pair<double, double> label_value(const TextValues& t, std::size_t cell,
                                      const std::string& label, int q) {
  const int y = std::stoi(label.substr(0, 4));
  // The length tells the two kinds of label apart: four characters are a year, taken from January
  // to December. In "2013-05" the month starts at position 5, after the hyphen.
  if (label.size() == 4) return span_value(t, cell, y, 1, y, 12, q);
  const int m = std::stoi(label.substr(5, 2));
  return span_value(t, cell, y, m, y, m, q);
}

// The zone of --zone-layer liner: 1 at the landfill cells of the example
// (all with a liner in their profile), 0 elsewhere.
int liner_zone(std::size_t c) {
  // Numbers count from 1 as in the run's files, so the zero-based c is raised by one before the
  // search. The 15 cells form a block of three rows by five columns.
  static const std::vector<int> landfill{10, 11, 12, 13, 14, 18, 19, 20,
                                         21, 22, 26, 27, 28, 29, 30};
  return std::count(landfill.begin(), landfill.end(), static_cast<int>(c) + 1) > 0 ? 1 : 0;
}

// Guards the readers above before the tool is judged by them: a missing year or a section assigned
// to the wrong cell would otherwise show up as an error of lysim-stats.
TEST_F(Stats, TheTextFilesHoldEveryCellYearAndMonth) {
  ASSERT_EQ(status_, 0);
  ASSERT_EQ(text().years, (std::vector<int>{2012, 2013, 2014}));
  for (std::size_t c = 0; c < kCells; ++c) {
    ASSERT_EQ(text().annual[c].size(), 3u) << c;
    ASSERT_EQ(text().monthly[c].size(), 3u) << c;
  }
  // The monthly sections add up to the year (precipitation, 0.1 mm a month).
  const auto& m = text().monthly[20][1];
  double sum = 0;
  for (const auto& month : m) sum += month[0];
  // Twelve months, each rounded to 0.1 mm, can be off by 0.6 mm in total, and the annual figure by
  // another 0.0005.
  EXPECT_NEAR(sum, text().annual[20][1][0], 12 * 0.05 + 0.0005);
}

TEST_F(Stats, ZonesOfALayerAndOfRastersInTwoCoordinateSystemsByYear) {
  ASSERT_EQ(status_, 0);
  const auto liner = liner_zone;
  const auto by_label = [](std::size_t c, const std::string& label, int q) {
    return label_value(text(), c, label, q);
  };
  {
    SCOPED_TRACE("--zone-layer liner");
    const std::string csv = work_->file("liner.csv");
    const Run r = stats({"zones", dir(), "--zone-layer", "liner", "--output", csv});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = read_csv(csv);
    EXPECT_EQ(rows.size(), 1u + 2 * 3 * 6);  // 2 zones x 3 years x 6 quantities
    check_rows(rows, liner, by_label);
  }
  // Cells with code 0 become -1, a zone that has no rows, so check_rows leaves them out of every
  // expected statistic.
  const auto zone_of = [](std::size_t c) {
    const int z = two_zones(centre_x(c), centre_y(c));
    return z == 0 ? -1 : z;
  };
  // Both rasters must give the same zones. The zone borders are 125 m from the nearest cell
  // centres, more than a pixel of either raster, so the coarse edges of the pixels cannot move a
  // cell to another zone.
  for (const bool geographic : {false, true}) {
    SCOPED_TRACE(geographic ? "a raster in longitude and latitude" : "a raster in UTM");
    const fs::path raster = work_->path() / (geographic ? "zones_geo.tif" : "zones_utm.tif");
    write_zones(raster, geographic, true, two_zones);
    const std::string csv = work_->file("zones.csv");
    const Run r = stats({"zones", dir(), "--zones", raster.string(), "--output", csv});
    ASSERT_EQ(r.status, 0) << r.err;
    // Zone 9 lies south of the cells; the east column lies in no zone.
    EXPECT_NE(r.err.find("zone 9 of the zone raster " + raster.string() + " holds no cell"),
              std::string::npos)
        << r.err;
    // The east column has one cell in each of the 5 rows, and 5 * 62500 m2 = 312500 m2.
    EXPECT_NE(r.err.find("5 cells of the run (312500 m2) lie in no zone"), std::string::npos)
        << r.err;
    const auto rows = read_csv(csv);
    // Zones 1, 2 and 9 by 3 years by 6 quantities. Zone 9 is listed although it holds no cell, so
    // check_rows meets its blank statistics here.
    EXPECT_EQ(rows.size(), 1u + 3 * 3 * 6);
    check_rows(rows, zone_of, by_label);
  }
}

TEST_F(Stats, ZonesByMonthAndByATableOfPeriods) {
  ASSERT_EQ(status_, 0);
  const auto liner = liner_zone;
  {
    SCOPED_TRACE("--periods month");
    const std::string csv = work_->file("months.csv");
    const Run r =
        stats({"zones", dir(), "--zone-layer", "liner", "--periods", "month", "--output", csv});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = read_csv(csv);
    EXPECT_EQ(rows.size(), 1u + 2 * 36 * 5);  // no change of storage by month
    check_rows(rows, liner, [](std::size_t c, const std::string& label, int q) {
      return label_value(text(), c, label, q);
    });
  }
  {
    SCOPED_TRACE("a table of periods");
    const std::string table = work_->write("periods.csv",
                                           "period,start,end\nwet,2012-10,2013-03\ny2013,2013,2013-"
                                           "12-31\nsummer,2014-06-01,2014-08-31\n");
    // The same periods as first year and month, last year and month. The table writes them as
    // months, as a bare year and as full dates, so that all three forms are tried.
    const std::map<std::string, std::array<int, 4>> spans{{"wet", {2012, 10, 2013, 3}},
                                                          {"y2013", {2013, 1, 2013, 12}},
                                                          {"summer", {2014, 6, 2014, 8}}};
    const std::string csv = work_->file("table.csv"), nc = work_->file("table.nc");
    const Run r = stats({"zones", dir(), "--zone-layer", "liner", "--periods", table, "--output",
                         csv, "--netcdf", nc});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = read_csv(csv);
    // Five quantities even for y2013, which covers a whole year: the table as a whole goes without
    // the change of storage.
    EXPECT_EQ(rows.size(), 1u + 2 * 3 * 5);
    // The NetCDF file holds the CSV's numbers, zone by period.
    int id = -1;
    ASSERT_EQ(nc_open(nc.c_str(), NC_NOWRITE, &id), NC_NOERR);
    for (std::size_t i = 1; i < rows.size(); ++i) {
      // The zones are 0 and 1, and the periods keep the order of their lines in the table, so
      // these positions index the NetCDF variables directly, zone first.
      const std::size_t zone = rows[i][0] == "0" ? 0 : 1;
      const std::size_t period = rows[i][1] == "wet" ? 0 : rows[i][1] == "y2013" ? 1 : 2;
      for (const auto& [stat, column] : {std::pair{"mean", 5}, {"min", 6}, {"max", 7}, {"sd", 8}}) {
        int v = 0;
        ASSERT_EQ(nc_inq_varid(id, (rows[i][2] + "_" + stat).c_str(), &v), NC_NOERR);
        const std::size_t at[2] = {zone, period};
        double x = 0;
        ASSERT_EQ(nc_get_var1_double(id, v, at, &x), NC_NOERR);
        // Both files come from the same numbers, so just the digits lost in the CSV text may
        // differ; a value of 0 has to agree exactly.
        EXPECT_NEAR(x, std::stod(rows[i][static_cast<std::size_t>(column)]), 1e-8 * std::abs(x))
            << rows[i][2] << "_" << stat;
      }
    }
    nc_close(id);
    check_rows(rows, liner, [&](std::size_t c, const std::string& label, int q) {
      const auto& s = spans.at(label);
      return span_value(text(), c, s[0], s[1], s[2], s[3], q);
    });
  }
}

// ---- MODFLOW ----

struct Package {
  std::vector<std::string> files;  // of each stress period, in order
  bool arrays = false;             // READASARRAYS in the options
};

// Accepts no more of the package format than is expected here and reports any other line as a
// failure, so an unforeseen option or block does not pass unnoticed. `block` holds the name of the
// open block between lines, because the same word is valid in one block and not in another.
Package read_package(const fs::path& p) {
  std::ifstream in(p);
  Package k;
  std::string line, block;
  int period = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string w;
    f >> w;
    if (w == "BEGIN") {
      f >> block;
      if (block == "PERIOD") {
        f >> period;
        // Periods must be numbered 1, 2, 3 without gaps, each with one file: the number is
        // compared with the files gathered so far plus one.
        EXPECT_EQ(period, static_cast<int>(k.files.size()) + 1) << line;
      }
    } else if (w == "END") {
      block.clear();
    } else if (block == "OPTIONS" && w == "READASARRAYS") {
      k.arrays = true;
    } else if (block == "PERIOD" && w == "OPEN/CLOSE") {
      std::string name;
      f >> name;
      // Strips the quotes around the file name, its first and last character.
      k.files.push_back(name.substr(1, name.size() - 2));
    } else {
      EXPECT_TRUE(block == "PERIOD" && w == "RECHARGE") << "unexpected: " << line;
    }
  }
  return k;
}

// One text line is one model row. An empty line counts as a row without columns, so the size
// checks of the caller notice it.
std::vector<std::vector<double>> read_array(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    rows.emplace_back();
    for (double v; f >> v;) rows.back().push_back(v);
  }
  return rows;
}

TEST_F(Stats, ModflowArraysWeighTheCoveredAreaInTheModelsUnits) {
  ASSERT_EQ(status_, 0);
  const TextValues& t = text();
  // Takes zero-based positions for cell and year and returns the year's last percolation line in
  // mm.
  const auto recharge = [&](std::size_t cell, int y) {
    return t.annual[cell][static_cast<std::size_t>(y)][4];
  };
  const int days[3] = {366, 365, 365};
  struct Case {
    const char* name;
    std::vector<std::string> grid;
    std::vector<std::string> units;
    double per_mm_day;  // model units of a rate of 1 mm a day
    // Model rows of the expected rates: year -> rows -> columns.
    std::function<std::vector<std::vector<double>>(int year, double f)> rates;
  };
  const double outside = 2e-9;
  // In the rotated case the row direction points north and the first model cell covers x 550000 to
  // 550250, y 5273000 to 5273250, which is exactly cell 1 of the run. The second begins at y
  // 5273250, the north edge, and without --outside its rate is 0.
  const std::vector<Case> cases{
      {"a 500 m cell over the region's west edge, half of it outside",
       {"--xorigin", "549750", "--yorigin", "5272750", "--delr", "500", "--delc", "500", "--nrow",
        "1", "--ncol", "1", "--outside", "2e-9"},
       {"--length-units", "feet", "--time-units", "seconds"},
       0.001 / 0.3048 / 86400,
       [&](int y, double f) {
         // The model cell spans x 549750 to 550250 and y 5272750 to 5273250. The first cells of
         // rows 1 and 2 each cover a quarter of it and the other half is outside. The outside rate
         // is already in model units, so it is not multiplied by f.
         return std::vector<std::vector<double>>{
             {(recharge(0, y) + recharge(8, y)) / 4 * f + outside / 2}};
       }},
      {"two rows of 250 m cells: row 1 is the north one",
       {"--xorigin", "550000", "--yorigin", "5272750", "--delr", "250", "--delc", "250", "--nrow",
        "2", "--ncol", "1"},
       {},
       0.001,
       [&](int y, double f) {
         // No units are given here; the factor of 0.001 stands for the defaults, metres and days.
         return std::vector<std::vector<double>>{{recharge(0, y) * f}, {recharge(8, y) * f}};
       }},
      {"rotated by 90 degrees about the lower-left corner",
       {"--xorigin", "550250", "--yorigin", "5273000", "--angrot", "90", "--delr", "250", "--delc",
        "250", "--nrow", "1", "--ncol", "2"},
       {"--length-units", "centimeters", "--time-units", "years"},
       0.1 * 365.25,
       [&](int y, double f) {
         // Along the rotated row: north of the corner (outside), then nothing.
         return std::vector<std::vector<double>>{{recharge(0, y) * f, 0.0}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = work_->path() / "mf";
    // Clears the files of the previous case, which could otherwise pass for output of this one.
    fs::remove_all(out);
    std::vector<std::string> args{"modflow", dir(), "--output", out.string()};
    args.insert(args.end(), c.grid.begin(), c.grid.end());
    args.insert(args.end(), c.units.begin(), c.units.end());
    const Run r = stats(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Package k = read_package(out / "recharge.rcha");
    EXPECT_TRUE(k.arrays);
    ASSERT_EQ(k.files.size(), 3u);
    for (int y = 0; y < 3; ++y) {
      // Spreads a year's millimetres over its days in model units: 300 mm in 2012 are 300 / 366 =
      // 0.82 mm a day, or 0.00082 m a day with the factor 0.001.
      const double f = c.per_mm_day / days[y];
      const auto want = c.rates(y, f);
      const auto got = read_array(out / k.files[static_cast<std::size_t>(y)]);
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got[i].size(), want[i].size());
        for (std::size_t j = 0; j < want[i].size(); ++j)
          EXPECT_NEAR(got[i][j], want[i][j], 2 * kAnnualHalf[4] * f + 1e-7 * std::abs(want[i][j]))
              << "year " << y << ", row " << i + 1 << ", column " << j + 1;
      }
    }
    const auto periods = read_csv(out / "periods.csv");
    ASSERT_EQ(periods.size(), 4u);
    EXPECT_EQ(periods[0], (std::vector<std::string>{"stress_period", "period", "start", "end",
                                                    "days", "file"}));
    EXPECT_EQ(periods[1], (std::vector<std::string>{"1", "2012", "2012-01", "2012-12", "366",
                                                    "recharge_001.txt"}));
  }
}

TEST(ModflowGeometry, ClippedAreasOfAModelCell) {
  using stats::clipped_area;
  const std::vector<stats::Point> diamond{{1, 0}, {2, 1}, {1, 2}, {0, 1}};  // area 2
  EXPECT_DOUBLE_EQ(clipped_area(diamond, 0, 0, 2, 2), 2);
  // The upper right quarter of the box holds a triangle with legs of 1, area 0.5.
  EXPECT_DOUBLE_EQ(clipped_area(diamond, 1, 1, 2, 2), 0.5);
  // Cutting at x 0.5 and 1.5 removes two tips of base 1 and height 0.5, 0.25 each, from the area
  // of 2.
  EXPECT_DOUBLE_EQ(clipped_area(diamond, 0.5, 0, 1.5, 2), 1.5);
  EXPECT_DOUBLE_EQ(clipped_area(diamond, 3, 0, 4, 2), 0);
  // A model grid of 500 m cells rotated by 15 degrees: the shares of each
  // model cell add up to its area where the region covers it wholly.
  maps::MapGrid g;
  g.west = 0;
  g.north = 5000;
  g.columns = g.rows = 20;
  for (std::int64_t i = 0; i < g.size(); ++i) g.index.push_back(i);
  // Lower-left corner, angle, cell sizes and a grid of 4 by 4. The rotated square of 2000 m
  // reaches from x 982 to 3432 and from y 1000 to 3449, inside the region, so the shares of a
  // model cell must add up to 500 * 500 = 250000 m2.
  const stats::ModelGrid m{1500, 1000, 15, 500, 500, 4, 4};
  const auto shares = stats::model_cell_shares(m, g);
  ASSERT_EQ(shares.size(), 16u);
  for (const auto& cell : shares) {
    double a = 0;
    for (const auto& s : cell) a += s.area;
    EXPECT_NEAR(a, 250000, 1e-6);
  }
  // Row 1 is the northern one, so its upper left corner lies 4 * 500 = 2000 m from the origin
  // along the rotated column direction, which leans west by sin 15 degrees.
  const stats::Point top_left = stats::model_point(m, 1, 1, 0, 1);
  EXPECT_NEAR(top_left.x, 1500 - 2000 * std::sin(15 * M_PI / 180), 1e-9);
  EXPECT_NEAR(top_left.y, 1000 + 2000 * std::cos(15 * M_PI / 180), 1e-9);
}

// ---- limits ----

TEST_F(Stats, LimitWindowsOfRechargeAndLeakage) {
  ASSERT_EQ(status_, 0);
  const TextValues& t = text();
  struct Case {
    std::vector<std::string> args;
    std::optional<double> mm, share;
    bool leakage;
  };
  const std::vector<Case> cases{
      {{"--quantity", "recharge", "--window", "2", "--limit-mm", "300"}, 300.0, {}, false},
      {{"--quantity", "leakage", "--window", "2", "--limit-mm", "20", "--limit-share", "0.1"},
       20.0,
       0.1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const fs::path out = work_->path() / "limit";
    std::vector<std::string> args{"limit", dir(), "--output", out.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Run r = stats(args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* f : {"limit_cells.csv", "limit.tif", "limit_map.png", "limit_summary.txt"})
      EXPECT_TRUE(fs::exists(out / f)) << f;
    const auto rows = read_csv(out / "limit_cells.csv");
    ASSERT_EQ(rows.size(), 1u + kCells);
    int failing = 0, judged = 0;
    for (std::size_t cell = 0; cell < kCells; ++cell) {
      SCOPED_TRACE("cell " + std::to_string(cell + 1));
      const auto& row = rows[cell + 1];
      ASSERT_EQ(row.size(), 11u);
      EXPECT_EQ(row[1], std::to_string(cell + 1));
      EXPECT_EQ(std::stod(row[2]), centre_x(cell));
      EXPECT_EQ(std::stod(row[3]), centre_y(cell));
      // For leakage, cells without a liner get no verdict. Skipping them before the count lets the
      // number judged reveal a liner cell that was wrongly left out.
      if (c.leakage && row[8] == "not judged") continue;  // no liner: checked by the count
      ++judged;
      // Starting below zero lets a window without any recharge count as the best. The strict
      // comparison keeps the earlier window when both are equal.
      double best = -1, best_share = -1;
      int window = 0, share_window = 0;
      // Three years hold two windows of two years, 2012-2013 and 2013-2014.
      for (int w = 0; w < 2; ++w) {
        double q = 0, p = 0;
        for (int y = w; y < w + 2; ++y) {
          q += t.annual[cell][static_cast<std::size_t>(y)][4];
          p += t.annual[cell][static_cast<std::size_t>(y)][0];
        }
        if (q / 2 > best) best = q / 2, window = 2012 + w;
        // The share is the recharge of the window over its precipitation, not the mean of the
        // yearly shares, so its worst window may be another than that of the amount.
        if (q / p > best_share) best_share = q / p, share_window = 2012 + w;
      }
      EXPECT_NEAR(std::stod(row[4]), best, 1e-6 + 1e-7 * best);
      EXPECT_NEAR(std::stod(row[6]), best_share, 1e-6);
      // With next to no recharge the windows differ by less than the printed digits can show, so
      // their names are compared only above 0.001 mm.
      if (best > 1e-3) {
        EXPECT_EQ(row[5], std::to_string(window) + "-" + std::to_string(window + 1));
        EXPECT_EQ(row[7], std::to_string(share_window) + "-" + std::to_string(share_window + 1));
      }
      // A limit that is not given cannot be broken, and a value equal to its limit still holds.
      // When both are given, both have to hold.
      const bool holds = (!c.mm || best <= *c.mm) && (!c.share || best_share <= *c.share);
      EXPECT_EQ(row[8], holds ? "yes" : "no");
      failing += !holds;
      // The margin is signed: positive by how much the limit is exceeded, negative while the cell
      // stays below. Both cases set a limit in mm, which the dereference needs.
      EXPECT_NEAR(std::stod(row[9]), best - *c.mm, 1e-5);
    }
    EXPECT_EQ(judged, c.leakage ? 15 : 40);
    // Some cells must fail and some must hold, or one of the two verdicts would go untested.
    EXPECT_GT(failing, 0);
    EXPECT_LT(failing, judged);
    EXPECT_NE(r.out.find(std::to_string(failing) + " fail (" +
                         stats::number_text(failing * 0.0625) + " km2)"),
              std::string::npos)
        << r.out;
  }
}

// ---- bad inputs ----

TEST_F(Stats, BadInputsAreLocatedErrors) {
  ASSERT_EQ(status_, 0);
  const fs::path no_crs = work_->path() / "zones_no_crs.tif";
  write_zones(no_crs, false, false, two_zones);
  const std::string outside =
      work_->write("outside.csv", "period,start,end\nfirst,2012,2012\nlate,2014-11,2015-02\n");
  const std::string mid_month =
      work_->write("mid.csv", "period,start,end\nfirst,2012-01-15,2012-02\n");
  // A run without the monthly values of every year.
  ScratchDir plain;
  // A folder of its own keeps the shared run and its monthly values intact for the other tests.
  copy_inputs(example_dir(), plain.path());
  std::string plain_err;
  ASSERT_EQ(run_with_maps(plain.path(), {false, "", 1, 2}, &plain_err), 0) << plain_err;
  const std::string csv = work_->file("bad.csv");
  const std::string mf = work_->file("bad_mf");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> message;
  };
  // Status 2 is expected where a required option is missing from the command line, status 1 where
  // the options are complete but a value, file or run does not fit.
  const std::vector<Case> cases{
      {"a zone raster without a coordinate system",
       {"zones", dir(), "--zones", no_crs.string(), "--output", csv},
       1,
       {"zone raster " + no_crs.string() + ": has no coordinate system",
        "WGS 84 / UTM zone 10N (EPSG:32610)"}},
      {"a period outside the run",
       {"zones", dir(), "--zone-layer", "liner", "--periods", outside, "--output", csv},
       1,
       {outside + ":3: period late (2014-11 to 2015-02) lies outside the run's years 2012 to "
                  "2014"}},
      {"a period starting in the middle of a month",
       {"zones", dir(), "--zone-layer", "liner", "--periods", mid_month, "--output", csv},
       1,
       {mid_month + ":2: start: a period starts on the first day of a month"}},
      {"months of a run without --maps-monthly",
       {"zones", plain.path().string(), "--zone-layer", "liner", "--periods", "month", "--output",
        csv},
       1,
       {"holds no monthly values; run lysim with --maps-monthly"}},
      {"a layer the maps do not have",
       {"zones", dir(), "--zone-layer", "land_class", "--output", csv},
       1,
       {"--zone-layer land_class:", "has no per-cell layer of that name"}},
      {"a model grid that misses the region",
       {"modflow", dir(), "--xorigin", "500000", "--yorigin", "5200000", "--delr", "500", "--delc",
        "500", "--nrow", "10", "--ncol", "10", "--output", mf},
       1,
       {"the model grid (lower-left corner x 500000.0, y 5200000.0, 10 rows x 10 columns",
        "covers no cell of the run",
        "its cells lie within x 550000.0 to 552000.0, y 5272000.0 to "
        "5273250.0"}},
      {"unknown length units",
       {"modflow", dir(), "--xorigin", "550000", "--yorigin", "5272000", "--delr", "500", "--delc",
        "500", "--nrow", "1", "--ncol", "1", "--length-units", "miles", "--output", mf},
       1,
       {"--length-units miles: expected meters, feet or centimeters"}},
      {"a window longer than the run",
       {"limit", dir(), "--window", "5", "--limit-mm", "20", "--output", mf},
       1,
       {"--window 5: the run reports 3 years (2012 to 2014)"}},
      {"no limit", {"limit", dir(), "--window", "2", "--output", mf}, 2, {"give --limit-mm"}},
      {"a run folder without maps",
       {"zones", example_dir().string(), "--zone-layer", "liner", "--output", csv},
       1,
       {example_dir().string() + ": holds no maps"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Run r = stats(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // Messages are compared in pieces, since the text between them is not what is tested.
    for (const std::string& m : c.message) EXPECT_NE(r.err.find(m), std::string::npos) << r.err;
    // A refused call must not leave a table behind. The cases share this path, so a file written
    // by one would also fail those after it.
    EXPECT_FALSE(fs::exists(csv));
  }
}

}  // namespace
}  // namespace lysim::testing
