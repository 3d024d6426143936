// lysim-design end to end: rasters written here with GDAL, the Seattle
// region's tables, the design file read back with the run's own reader, a
// run on it, and bad inputs that must leave an existing file as it was.
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "base/errors.hpp"
#include "cli/cli.hpp"
#include "design/cli.hpp"
#include "design/tables.hpp"
#include "input/design_fields.hpp"
#include "input/design_record.hpp"
#include "input/design_record_count.hpp"
#include "layout/layout.hpp"
#include "maps/land_classes.hpp"
#include "maps/map_grid.hpp"
#include "support/case_files.hpp"

namespace lysim::testing {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

// The tables found here are the starting point of Inputs, which reads them into strings. The tests
// alter those strings and write them to a scratch folder, so the example itself is only read.
fs::path region_dir() { return fs::path(LYSIM_SOURCE_DIR) / "examples" / "seattle-region"; }

// Binary mode keeps the bytes as given, which the tests with CR LF, lone CR and a byte-order mark
// depend on. A file already there is replaced. The stream closes on return, so the next reader
// finds the whole text.
void write_text(const fs::path& p, const std::string& s) {
  std::ofstream f(p, std::ios::binary);
  f << s;
}

// A table of the example without its comment lines: the header is line 1.
std::string without_comments(const fs::path& p) {
  std::istringstream in(testing::read_bytes(p));
  std::string line, out;
  // Empty lines are kept, and emptiness is tested first because line[0] of an empty line is no
  // character of it. A last line without a newline gets one.
  while (std::getline(in, line))
    if (line.empty() || line[0] != '#') out += line + "\n";
  return out;
}

// Changes the first match only. Text that is not found fails the test here and the string comes
// back unchanged, so a change in the example tables shows at this point and not as a bad input
// that was never bad. The check is EXPECT because ASSERT cannot be used in a function that returns
// a value.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// rfind with position 0 can match only at the start of the line. The prefix should include the
// comma: "9," drops the rows of class 9 but would keep a row that starts with "19," or "91,".
std::string drop_lines_starting(const std::string& s, const std::string& prefix) {
  std::istringstream in(s);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) != 0) out += line + "\n";
  return out;
}

// The north-west corner of the test grid: cell (0, 0) is centred at
// x = 552125, y = 5273125 in UTM zone 10 N, as in the Seattle region.
constexpr double kWest = 552000.0, kNorth = 5273250.0;

// A one-band GeoTIFF; `epsg` 0 writes no coordinate reference system.
void write_raster(const fs::path& p, const std::vector<std::vector<double>>& rows, double nodata,
                  GDALDataType type = GDT_Int16, double cell = 250.0, int epsg = 32610) {
  // The drivers must be registered before GetDriverByName can find one. Repeated calls do no harm,
  // so each raster written may make the call again.
  GDALAllRegister();
  GDALDriver* drv = GetGDALDriverManager()->GetDriverByName("GTiff");
  ASSERT_NE(drv, nullptr);
  // The width is taken from the first row, so `rows` must not be empty and its rows must be of
  // equal length.
  const int nrows = static_cast<int>(rows.size()), ncols = static_cast<int>(rows[0].size());
  GDALDataset* ds = drv->Create(p.string().c_str(), ncols, nrows, 1, type, nullptr);
  ASSERT_NE(ds, nullptr);
  // GDAL's order is west edge, cell width, rotation, north edge, rotation, cell height, the last
  // negative because rows run south. The corner is the edge of the first cell and not its centre:
  // 552000 + 125 = 552125 is the centre of column 0 with cells of 250 m.
  double gt[6] = {kWest, cell, 0, kNorth, 0, -cell};
  ds->SetGeoTransform(gt);
  if (epsg != 0) {
    OGRSpatialReference srs;
    srs.importFromEPSG(epsg);
    ds->SetSpatialRef(&srs);
  }
  GDALRasterBand* b = ds->GetRasterBand(1);
  b->SetNoDataValue(nodata);
  for (int r = 0; r < nrows; ++r) {
    // RasterIO takes a pointer to non-const data, so the row is copied first. The buffer holds
    // doubles whatever the band's type is, and GDAL converts them on writing: 61.5 survives in a
    // Float32 band but not in an Int16 one.
    std::vector<double> v = rows[static_cast<std::size_t>(r)];
    ASSERT_EQ(b->RasterIO(GF_Write, 0, r, ncols, 1, v.data(), ncols, 1, GDT_Float64, 0, 0, nullptr),
              CE_None);
  }
  // Closing the dataset flushes it. Until then the file on disk may be incomplete for the command
  // that reads it.
  GDALClose(ds);
}

// Classes of the test grid (0 = no data): one- and two-line records (3, 8
// layers), a record of exactly six layers (class 8) and one of twelve (9).
const std::vector<std::vector<double>> kClasses{
    {1, 1, 2, 8},
    {7, 0, 2, 9},
    {1, 2, 2, 7},
};
// -9999 is exact both in Int16 and in Float32, so the same value marks no-data in rasters of
// either type. The class raster of these tests uses 0 instead.
constexpr double kNd = -9999.0;
// Curve numbers of cells 2 and 10, the evaporative zone depth of cell 6.
const std::vector<std::vector<double>> kCurveNumbers{
    {kNd, 61.5, kNd, kNd},
    {kNd, kNd, kNd, kNd},
    {kNd, kNd, 90.0, kNd},
};
// Cell numbers skip the no-data place in row 2, column 2. The value in row 2, column 3 therefore
// belongs to cell 6, not 7. Where a raster holds kNd, the value from the surface table stays in
// force.
const std::vector<std::vector<double>> kDepths{
    {kNd, kNd, kNd, kNd},
    {kNd, kNd, 33.3, kNd},
    {kNd, kNd, kNd, kNd},
};

// A folder with the rasters and tables of the test, and an output folder.
struct Inputs {
  // This member must stay first: members are initialised in the order of declaration, and the
  // paths below are built from dir.path().
  ScratchDir dir;
  fs::path out_dir = dir.path() / "out";
  fs::path output = out_dir / "DESIGN.DAT";
  // The tables stay in memory until args() writes them, so a test can change the text beforehand.
  // The rasters are written by the constructor instead, and a test changes one by writing the file
  // again.
  std::string profiles = without_comments(region_dir() / "profiles.csv");
  std::string surface = without_comments(region_dir() / "surface.csv");
  std::string site = testing::read_bytes(region_dir() / "site.txt");

  Inputs() {
    fs::create_directory(out_dir);
    // Class 0 is the no-data value here, which leaves 11 cells of the 12 places. The override
    // rasters below need Float32, since 61.5 and 33.3 are not whole numbers.
    write_raster(path("classes.tif"), kClasses, 0);
    write_raster(path("cn.tif"), kCurveNumbers, kNd, GDT_Float32);
    write_raster(path("depth.tif"), kDepths, kNd, GDT_Float32);
  }
  fs::path path(const std::string& name) const { return dir.path() / name; }

  // When set, args() names surface.csv on the command line but does not write it, which gives the
  // case of a missing table.
  bool surface_missing = false;

  // Besides building the command line, each call writes the three text files again from the
  // strings. A test that edits such a file on disk must do so after the call. The order of the
  // arguments matters as well: tests replace the class raster at index 2, the profiles at 4, the
  // surface table at 6 and the output at the end.
  std::vector<std::string> args() {
    write_text(path("profiles.csv"), profiles);
    if (!surface_missing) write_text(path("surface.csv"), surface);
    write_text(path("site.txt"), site);
    return {"lysim-design",
            "--classes",
            path("classes.tif").string(),
            "--profiles",
            path("profiles.csv").string(),
            "--surface",
            path("surface.csv").string(),
            "--site",
            path("site.txt").string(),
            "--override",
            "curve_number=" + path("cn.tif").string(),
            "--override",
            "evap_zone_depth_cm=" + path("depth.tif").string(),
            "--output",
            output.string()};
  }
};

struct Result {
  int status;
  std::string out, err;
};

// The command runs inside the test process with string streams for its output, so a refused input
// comes back as a status with its text. The pointers in argv refer to the strings of `args`, which
// must stay unchanged during the call.
Result run_design(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int status = builder::design_main(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

// strtof rounds the decimal text to float in one step. The comparisons with the records are exact,
// and a detour through double could round twice and miss by the last bit.
float f32(const char* text) { return std::strtof(text, nullptr); }

// What the tables say of a class, for the comparison with the records.
struct ExpectedLayer {
  // The length and slope of a layer are 0 where the table leaves their cells empty.
  int type;
  float thickness, porosity, fc, wp, ks, length, slope;
};
// A small parser of its own, so the expected values do not depend on the builder's reading of the
// table. Column 0 is the class and column 2 the layer type. The layer number in column 1 is not
// used: the layers follow the order of the rows, so layer k is element k - 1.
std::map<int, std::vector<ExpectedLayer>> expected_profiles(const std::string& csv) {
  std::map<int, std::vector<ExpectedLayer>> m;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> c;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) c.push_back(cell);
    // getline yields no last cell when a row ends in a comma. Padding with empty strings makes
    // c[8] and c[9] valid to read for such a row.
    c.resize(10);
    m[std::stoi(c[0])].push_back({std::stoi(c[2]), f32(c[3].c_str()), f32(c[4].c_str()),
                                  f32(c[5].c_str()), f32(c[6].c_str()), f32(c[7].c_str()),
                                  c[8].empty() ? 0.0f : f32(c[8].c_str()),
                                  c[9].empty() ? 0.0f : f32(c[9].c_str())});
  }
  return m;
}

// Builds the design file from the unaltered inputs, lets the run's checks pass over it, then reads
// the records one by one and compares them with values worked out here from the tables, the
// override rasters and the grid.
TEST(DesignBuilder, RecordsReadBackByTheRunGiveTablesOverridesCentresAndLatitudes) {
  Inputs in;
  const Result r = run_design(in.args());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The counts add up to the records: 3 + 4 + 2 + 1 + 1 = 11, and the one place with class 0 is
  // the cell skipped.
  EXPECT_EQ(r.out, "lysim-design: 11 records written to " + in.output.string() +
                       "\n  cells per class:\n    class 1: 3\n    class 2: 4\n    class 7: 2\n"
                       "    class 8: 1\n    class 9: 1\n  cells skipped as no-data: 1\n"
                       "  land class of each record: " +
                       in.output.string() + ".classes\n");

  // The run's checks of the whole file pass, without a warning.
  DesignFileCheck check;
  EXPECT_NO_THROW(check = check_design_file(in.output.string(), 11));
  EXPECT_EQ(check.warning_count, 0);
  EXPECT_FALSE(check.numbers_repeat);
  EXPECT_EQ(count_design_records(in.output.string()), 11);

  const auto profiles = expected_profiles(in.profiles);
  // Surface values of the tables (class: lai, depth, cn).
  const std::map<int, std::array<float, 3>> surface{{1, {4.5f, 60.0f, 58.0f}},
                                                    {2, {3.0f, 45.0f, 70.0f}},
                                                    {7, {3.0f, 45.0f, 73.0f}},
                                                    {8, {0.0f, 25.0f, 85.0f}},
                                                    {9, {3.0f, 45.0f, 72.0f}}};
  // Independent latitudes (PROJ's gdaltransform) of the four corner cells.
  const std::map<std::pair<int, int>, double> latitude{{{0, 0}, 47.6094346474364},
                                                       {{0, 3}, 47.6093738835584},
                                                       {{2, 0}, 47.6049360744421},
                                                       {{2, 3}, 47.6048753200809}};

  // All records are read through this one object, which keeps its place in the file, so they have
  // to be taken in the order they were written.
  layout::FileLines file(in.output.string(), "soil and design file");
  auto state = std::make_unique<SimulationState>();
  SimulationState& s = *state;
  std::string console;
  // The string collects what the reader has to say and is not cleared between cells. A note on one
  // record therefore fails the check for that cell and for those after it.
  s.notes.console = &console;
  int cell = 0;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) {
      const int cls = static_cast<int>(kClasses[row][col]);
      if (cls == 0) continue;
      // The number is raised after the no-data test, so it counts records and not places. Row 1,
      // column 2 (from zero) is place 7 of the grid but cell 6.
      ++cell;
      SCOPED_TRACE("cell " + std::to_string(cell) + ", class " + std::to_string(cls));
      s.calendar.cell_ordinal = cell;
      read_cell_record(s, file);
      EXPECT_EQ(console, "");  // the numbers run 1, 2, ... with the records
      const SiteDesign& site = s.site;
      EXPECT_EQ(site.cell_number, cell);
      // The centre is half a cell, 125 m, in from the edge. The last cell, row 2 and column 3, is
      // at x = 552875, y = 5272625. These are whole numbers below 2^24, which a float holds
      // exactly, so EXPECT_EQ is right here.
      EXPECT_EQ(site.cell_x, static_cast<float>(kWest + 125.0 + 250.0 * col));
      EXPECT_EQ(site.cell_y, static_cast<float>(kNorth - 125.0 - 250.0 * row));
      // Independent values are given for the four corners only. The wider check below covers the
      // cells between them.
      if (latitude.count({row, col})) {
        EXPECT_NEAR(site.latitude, latitude.at({row, col}), 1e-4);
      }
      // The band runs from 47.604 to 47.610. The corner latitudes, 47.6049 to 47.6094, lie inside
      // it, so the cells between them must too.
      EXPECT_NEAR(site.latitude, 47.607, 0.003);
      // The reader converts km/h to mph and cm to inches.
      EXPECT_EQ(site.wind_speed, 11.7f / 1.609f);
      // One day is taken from each quarter of the year, and day 366 shows that the array is filled
      // for a leap year. Days count from 1.
      EXPECT_EQ(site.daily_humidity[1], 78.9f);
      EXPECT_EQ(site.daily_humidity[100], 70.5f);
      EXPECT_EQ(site.daily_humidity[200], 67.9f);
      EXPECT_EQ(site.daily_humidity[366], 80.0f);
      EXPECT_EQ(site.growing_season_start, 62);
      EXPECT_EQ(site.growing_season_end, 320);
      const auto& sv = surface.at(cls);
      // The overrides win over the class values: cell 2 is of class 1 and gets 61.5 in place of
      // 58, and cell 10 is of class 2 and gets 90 in place of 70. In the next line cell 6, also of
      // class 2, gets a depth of 33.3 in place of 45.
      const float cn = cell == 2 ? 61.5f : cell == 10 ? 90.0f : sv[2];
      const float depth = cell == 6 ? 33.3f : sv[1];
      EXPECT_EQ(site.max_leaf_area_index, sv[0]);
      // The expected value is divided in single precision, because the comparison is exact and a
      // division in double could differ in the last bit.
      EXPECT_EQ(site.evap_zone_depth, depth / 2.54f);
      EXPECT_EQ(site.curve_number, cn);
      const auto& layers = profiles.at(cls);
      // This has to be an ASSERT: a record with more layers than the table would make the loop
      // below read past the end of `layers`.
      ASSERT_EQ(site.layer_count, static_cast<int>(layers.size()));
      const Layers& L = s.layers;
      for (int k = 1; k <= site.layer_count; ++k) {
        SCOPED_TRACE("layer " + std::to_string(k));
        // Layers count from 1 in the simulation state and from 0 in the expected vector.
        const ExpectedLayer& e = layers[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(L.layer_type[k], e.type);
        EXPECT_EQ(L.thickness[k], e.thickness);
        EXPECT_EQ(L.porosity[k], e.porosity);
        EXPECT_EQ(L.field_capacity[k], e.fc);
        EXPECT_EQ(L.wilting_point[k], e.wp);
        EXPECT_EQ(L.sat_conductivity[k], e.ks);
        EXPECT_EQ(L.drain_length[k], e.length);
        EXPECT_EQ(L.drain_slope[k], e.slope);
      }
    }
  // Reading stops exactly at the end of the file, so no record has a line too many. The classes
  // with six and twelve layers are where an extra line would be most likely, since their layers
  // fill the last line.
  EXPECT_TRUE(file.at_end());
  // The side file gives the run every record's class, and no temporary
  // file is left beside the output.
  const maps::MapGrid grid = maps::read_map_grid(in.output.string(), 11);
  const maps::LandClasses classes = maps::read_land_classes(in.output.string(), grid);
  EXPECT_TRUE(classes.found);
  EXPECT_EQ(classes.problem, "");
  // The expected map has no key 0: the side file's classes come one for each record, 11 in all,
  // without the no-data place.
  std::map<int, int> per_class;
  for (int c : classes.classes) ++per_class[c];
  EXPECT_EQ(per_class, (std::map<int, int>{{1, 3}, {2, 4}, {7, 2}, {8, 1}, {9, 1}}));
  // The two entries are DESIGN.DAT and DESIGN.DAT.classes.
  EXPECT_EQ(std::distance(fs::directory_iterator(in.out_dir), fs::directory_iterator()), 2);
}

// The run goes through, and its maps carry the land class of every cell
// from the side file; a side file that belongs to another design file is
// left out with a warning naming its line.
TEST(DesignBuilder, RunOnTheWrittenFileGoesThroughWithoutErrorAndMapsItsClasses) {
  Inputs in;
  ASSERT_EQ(run_design(in.args()).status, 0);
  // Both rounds use the design file written above, each in a fresh run folder. They differ only in
  // the side file put beside it.
  for (const bool stale : {false, true}) {
    SCOPED_TRACE(stale ? "a side file of another design file" : "the side file");
    ScratchDir run;
    testing::copy_inputs(testing::example_dir(), run.path());
    // overwrite_existing lets this copy take the place of a DESIGN.DAT already brought in by
    // copy_inputs; without the option copy_file would throw in that case.
    fs::copy_file(in.output, run.path() / "DESIGN.DAT", fs::copy_options::overwrite_existing);
    std::string side = testing::read_bytes(maps::land_classes_path(in.output.string()));
    // The centre of record 2 is 552000 + 125 + 250 = 552375. The new value is one column further
    // east and has the same length, so the rest of the line keeps its columns.
    if (stale) side.replace(side.find("552375.00"), 9, "552625.00");  // record 2 moved east
    write_text(run.path() / "DESIGN.DAT.classes", side);
    const std::vector<std::string> args{"lysim",     "--yes", "--cells", "all",
                                        "--threads", "1",     "--quiet", run.path().string(),
                                        "--maps"};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::istringstream console_in;
    std::ostringstream out, err;
    EXPECT_EQ(lysim_main(static_cast<int>(argv.size()), argv.data(), console_in, out, err, false),
              kExitDone)
        << err.str();
    EXPECT_EQ(out.str().find("consistent"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("11 cells"), std::string::npos) << err.str();
    // GDAL opens one variable of a netCDF file by the name NETCDF:"path":variable. The quotes keep
    // a path with colons or spaces in one piece.
    const std::string nc = "NETCDF:\"" + (run.path() / "maps" / "lysim_maps.nc").string() + "\":";
    GDALAllRegister();
    // In the stale round the open is meant to fail, and the quiet handler keeps GDAL's error out
    // of the test's output. It is removed straight after the call so that later errors are
    // reported again.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    GDALDataset* ds = GDALDataset::Open((nc + "land_class").c_str(), GDAL_OF_RASTER);
    CPLPopErrorHandler();
    // The run has still ended with kExitDone at this point: a side file that does not fit costs
    // the land class map and a warning, not the run. There is no dataset to read, hence the
    // `continue`.
    if (stale) {
      EXPECT_EQ(ds, nullptr);
      EXPECT_NE(err.str().find("DESIGN.DAT.classes:4: record 2 (x 552625.0"), std::string::npos)
          << err.str();
      continue;
    }
    ASSERT_NE(ds, nullptr) << err.str();
    // The map covers all 12 places of the 3 x 4 grid, the no-data place included, unlike the 11
    // records of the design file.
    std::vector<double> classes(12);
    ASSERT_EQ(ds->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, 4, 3, classes.data(), 4, 3, GDT_Float64,
                                             0, 0),
              CE_None);
    GDALClose(ds);
    for (std::size_t i = 0; i < classes.size(); ++i) {
      // The map is read row by row, so place i is row i / 4, column i % 4. Place 5 is row 1,
      // column 1, where the class raster has 0 and the map must have -9999.
      const double want = kClasses[i / 4][i % 4];
      EXPECT_EQ(classes[i], want == 0 ? -9999 : want) << "place " << i;
    }
  }
}

// Without a coordinate system no latitude can be worked out from x and y, so the value given with
// --latitude must reach all 11 records. The three rasters are written again so that none of them
// carries a system. A southern latitude also tests the sign.
TEST(DesignBuilder, NoCrsTakesTheGivenLatitude) {
  Inputs in;
  write_raster(in.path("classes.tif"), kClasses, 0, GDT_Int16, 250.0, 0);
  write_raster(in.path("cn.tif"), kCurveNumbers, kNd, GDT_Float32, 250.0, 0);
  write_raster(in.path("depth.tif"), kDepths, kNd, GDT_Float32, 250.0, 0);
  std::vector<std::string> args = in.args();
  args.push_back("--latitude");
  args.push_back("-33.87");
  ASSERT_EQ(run_design(args).status, 0);
  layout::FileLines file(in.output.string(), "soil and design file");
  auto state = std::make_unique<SimulationState>();
  for (int cell = 1; cell <= 11; ++cell) {
    state->calendar.cell_ordinal = cell;
    read_cell_record(*state, file);
    EXPECT_EQ(state->site.latitude, -33.87f);
  }
}

// Each bad input: exit 1, a message that names the place, and the existing
// design file left as it was with nothing else written beside it.
struct BadCase {
  const char* name;
  // Called after the constructor has written the rasters and before args() writes the tables. A
  // case about a table therefore edits a string of Inputs, and a case about a raster writes or
  // removes the file.
  std::function<void(Inputs&)> spoil;
  std::vector<std::string> expected;  // parts of the message
};

TEST(DesignBuilder, BadInputsAreLocatedAndLeaveTheFileAsItWas) {
  // The places in these messages count from 1, for rows, columns and lines alike. Cells are
  // numbered without the no-data place, so row 3, column 3 is cell 10 and not 11.
  const std::vector<BadCase> cases{
      {"class without a profile",
       [](Inputs& in) { in.profiles = drop_lines_starting(in.profiles, "9,"); },
       {"classes without a profile in", "profiles.csv:", "class 9 (1 cell)"}},
      {"classes without surface values",
       [](Inputs& in) {
         // Two classes are taken out to show that one run reports both, each with its number of
         // cells, and does not stop at the first.
         in.surface = drop_lines_starting(drop_lines_starting(in.surface, "2,"), "7,");
       },
       {"classes without a row in", "surface.csv:", "class 2 (4 cells)", "class 7 (2 cells)"}},
      {"wrong column name",
       [](Inputs& in) { in.profiles = replaced(in.profiles, "field_capacity", "field_capacty"); },
       {"profiles.csv:1: unknown column 'field_capacty'",
        "profiles.csv:1: no column 'field_capacity'"}},
      {"value out of range",
       [](Inputs& in) {
         // The text replaced is the start of the row for class 1, layer 2: type 1, thickness
         // 130.0, porosity 0.437, then the field capacity, which goes from 0.125 to 1.3.
         in.profiles = replaced(in.profiles, "1,2,1,130.0,0.437,0.125", "1,2,1,130.0,0.437,1.3");
       },
       {"profiles.csv:3: class 1, layer 2, field_capacity: 1.3 is above 1"}},
      {"curve number out of range",
       [](Inputs& in) { in.surface = replaced(in.surface, "2,3.0,45.0,70.0", "2,3.0,45.0,0"); },
       {"surface.csv:3: class 2, curve_number: 0 is not above 0"}},
      {"drainage length missing in a drainage layer",
       [](Inputs& in) { in.profiles = replaced(in.profiles, "1.0E-02,50.0,4.0", "1.0E-02,,4.0"); },
       {"class 9, layer 2, drain_length_m: empty, expected a number"}},
      {"liner on top",
       [](Inputs& in) { in.profiles = replaced(in.profiles, "8,1,1,30.0", "8,1,3,30.0"); },
       {"profiles.csv:31: class 8, layer 1: a liner (type 3) cannot be the first layer"}},
      {"value that ten columns cannot hold",
       [](Inputs& in) {
         // As a float this number needs eight digits, 1.2345679, and with the point and the
         // exponent they take more than ten characters. The value it replaces, 7.19E-04, takes
         // eight. The run must refuse it and not round it silently.
         in.profiles = replaced(in.profiles, "1,1,1,30.0,0.453,0.207,0.095,7.19E-04",
                                "1,1,1,30.0,0.453,0.207,0.095,1.23456789E-05");
       },
       {"profiles.csv:2: class 1, layer 1, conductivity_cm_s: 1.23457e-05 (1.2345679e-05) cannot "
        "be written exactly in 10 columns"}},
      {"humidity out of range",
       [](Inputs& in) { in.site = replaced(in.site, "humidity_q2 = 70.5", "humidity_q2 = 170.5"); },
       {"site.txt:5: humidity_q2: 170.5 is above 100"}},
      {"unknown site key",
       [](Inputs& in) { in.site = replaced(in.site, "wind_speed_kmh", "wind_speed"); },
       {"site.txt:3: unknown key 'wind_speed'", "no value for 'wind_speed_kmh'"}},
      {"raster of 100 m cells",
       [](Inputs& in) { write_raster(in.path("classes.tif"), kClasses, 0, GDT_Int16, 100.0); },
       {"classes.tif: cells of 100 x 100 m", "gdalwarp -tr 250 250 -r mode"}},
      {"class code not a whole number",
       [](Inputs& in) {
         // kClasses is shared by the tests and const, so a copy is changed. The raster must be
         // Float32, because an Int16 band would turn 2.5 into a whole number before the command
         // could see it.
         auto c = kClasses;
         c[2][1] = 2.5;
         write_raster(in.path("classes.tif"), c, 0, GDT_Float32);
       },
       {"classes.tif: row 3, column 2: 2.5 is not a whole-number class code"}},
      {"override out of range",
       [](Inputs& in) {
         // The place [2][2] holds the override of cell 10. Its new value of 120 exceeds the limit
         // of 100, and the message must name the override raster and not the surface table.
         auto cn = kCurveNumbers;
         cn[2][2] = 120;
         write_raster(in.path("cn.tif"), cn, kNd, GDT_Float32);
       },
       {"cn.tif: row 3, column 3 (cell 10, class 2): curve_number: 120 is above 100"}},
      {"override on another grid",
       [](Inputs& in) {
         // The corner, the cell size and the coordinate system are those of the class raster. Only
         // the number of columns differs, 3 against 4.
         write_raster(in.path("depth.tif"), {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, kNd, GDT_Float32);
       },
       {"depth.tif: 3 x 3 cells; the class raster", "has 4 x 3"}},
      {"no coordinate reference system and no --latitude",
       [](Inputs& in) { write_raster(in.path("classes.tif"), kClasses, 0, GDT_Int16, 250.0, 0); },
       {"classes.tif: no coordinate reference system", "--latitude"}},
      {"class raster missing",
       [](Inputs& in) { fs::remove(in.path("classes.tif")); },
       {"class raster", "classes.tif: cannot be read as a raster"}},
      {"missing table",
       [](Inputs& in) { in.surface_missing = true; },
       {"surface.csv: cannot be opened"}},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Inputs in;
    const std::string old = "an earlier design file\n";
    // The earlier file is put in place before the run. If the command emptied, removed or replaced
    // it ahead of finding the problem, the comparison of its bytes below would show it.
    write_text(in.output, old);
    c.spoil(in);
    const Result r = run_design(in.args());
    EXPECT_EQ(r.status, 1);
    for (const std::string& e : c.expected) EXPECT_NE(r.err.find(e), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No soil and design file written."), std::string::npos);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testing::read_bytes(in.output), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(in.out_dir), fs::directory_iterator()), 1);
  }
}

// Every file under `dir` (relative path -> bytes).
std::map<std::string, std::string> files_of(const fs::path& dir) {
  // Taken before and after a run, two such maps are equal only if no file was added, removed or
  // changed. A symbolic link is listed with the bytes of its target, and a folder without files
  // leaves no entry.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() || e.is_symlink())
      files[fs::relative(e.path(), dir).string()] = testing::read_bytes(e.path());
  return files;
}

// An --output that is one of the inputs, however it is named, is refused
// before anything is written, naming both options; every file stays as it
// was. (The output is written to a temporary file and renamed over the
// input, so the input would be lost, not only changed.)
TEST(DesignBuilder, AnOutputThatIsAnInputIsRefused) {
  struct Case {
    const char* output;  // in the input folder
    const char* input;   // the option named in the message, as given
    // Names what must be set up first; the cases that need nothing leave it empty.
    const char* prepare = "";
  };
  // The cases name an input directly, through "./" or "out/..", through a symbolic link and
  // through a hard link, which shares the file but no part of the name. The last names a companion
  // file of a raster. Comparing the paths as text would miss most of them.
  const Case cases[] = {
      {"site.txt", "--site "},
      {"./profiles.csv", "--profiles "},
      {"out/../surface.csv", "--surface "},
      {"classes.tif", "--classes "},
      {"cn.tif", "--override curve_number="},
      {"link-to-site.txt", "--site ", "symlink"},
      {"hard-link-to-profiles.csv", "--profiles ", "hard link"},
      {"classes.prj", "a file of the raster of --classes ", "ascii grid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    Inputs in;
    std::vector<std::string> args = in.args();  // writes the tables
    const std::string prepare = c.prepare;
    // The target is relative, and a symbolic link resolves it from its own folder, so it points to
    // the site.txt beside it. The hard link below needs an existing profiles.csv, which args() has
    // written by now.
    if (prepare == "symlink") fs::create_symlink("site.txt", in.path("link-to-site.txt"));
    if (prepare == "hard link")
      fs::create_hard_link(in.path("profiles.csv"), in.path("hard-link-to-profiles.csv"));
    if (prepare == "ascii grid") {  // a class raster whose coordinate system is a side file
      GDALDataset* tif = GDALDataset::Open(in.path("classes.tif").c_str(), GDAL_OF_RASTER);
      ASSERT_NE(tif, nullptr);
      // GDAL's AAIGrid driver can only make a copy of another dataset, so the grid is derived from
      // classes.tif. The format has no place for a coordinate system, which goes to classes.prj.
      GDALDataset* asc = GetGDALDriverManager()->GetDriverByName("AAIGrid")->CreateCopy(
          in.path("classes.asc").c_str(), tif, FALSE, nullptr, nullptr, nullptr);
      ASSERT_NE(asc, nullptr);
      // The copy is closed before the check for classes.prj, so its files are complete by then.
      GDALClose(asc);
      GDALClose(tif);
      ASSERT_TRUE(fs::exists(in.path("classes.prj")));
      args[2] = in.path("classes.asc").string();
    }
    // The path is kept as joined, for example with "out/../" in it, since the message must repeat
    // what was given on the command line and not a resolved path.
    args.back() = (in.dir.path() / c.output).string();
    // Taken after the links and the ASCII grid are made, so that they count as files that must
    // stay as they are.
    const auto before = files_of(in.dir.path());
    const Result r = run_design(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("lysim-design: --output " + args.back() + " is "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(c.input + in.dir.path().string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("would replace an input"), std::string::npos) << r.err;
    // Comparing inside EXPECT_TRUE reports a mismatch without printing the bytes of every raster,
    // as EXPECT_EQ would do.
    EXPECT_TRUE(files_of(in.dir.path()) == before);
  }
  // The side file FILE.classes, removed and replaced with the design file,
  // is no input either.
  Inputs in;
  std::vector<std::string> args = in.args();
  // An output D.DAT brings the side file D.DAT.classes with it. Here the site file has that very
  // name, so it would be lost although --output itself points to no input.
  fs::copy_file(in.path("site.txt"), in.path("D.DAT.classes"));
  const auto site = std::find(args.begin(), args.end(), "--site");
  // Guards the next line, which writes to the element after the one found.
  ASSERT_NE(site, args.end());
  *(site + 1) = in.path("D.DAT.classes").string();
  args.back() = in.path("D.DAT").string();
  const auto before = files_of(in.dir.path());
  const Result r = run_design(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the side file of --output " + args.back() + ", " +
                       in.path("D.DAT.classes").string() + " is --site "),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(files_of(in.dir.path()) == before);
}

// Status 2 stands for a command line that cannot be used, as opposed to 1 for inputs with
// problems.
TEST(DesignBuilder, BadCommandLinesExitWithTwo) {
  // In order: no options at all, --output missing, an override of a field that cannot be
  // overridden, an override without "=" and a file, and a latitude beyond 90. The files named need
  // not exist, since the options are refused on their own.
  const std::vector<std::vector<std::string>> cases{
      {"lysim-design"},
      {"lysim-design", "--classes", "c.tif", "--profiles", "p.csv", "--surface", "s.csv", "--site",
       "site.txt"},
      {"lysim-design", "--classes", "c.tif", "--profiles", "p.csv", "--surface", "s.csv", "--site",
       "site.txt", "--output", "D.DAT", "--override", "porosity=x.tif"},
      {"lysim-design", "--classes", "c.tif", "--profiles", "p.csv", "--surface", "s.csv", "--site",
       "site.txt", "--output", "D.DAT", "--override", "curve_number"},
      {"lysim-design", "--classes", "c.tif", "--profiles", "p.csv", "--surface", "s.csv", "--site",
       "site.txt", "--output", "D.DAT", "--latitude", "91"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The cases have no names, so the index tells which one failed.
    SCOPED_TRACE("case " + std::to_string(i));
    const Result r = run_design(cases[i]);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("lysim-design --help"), std::string::npos) << r.err;
  }
  // A misspelt option is named with the one meant, before the option it
  // leaves missing.
  const Result misspelt =
      run_design({"lysim-design", "--clases", "c.tif", "--profiles", "p.csv", "--surface", "s.csv",
                  "--site", "site.txt", "--output", "D.DAT"});
  EXPECT_EQ(misspelt.status, 2);
  // rfind at position 0 returns 0 only if the text starts with this line. The misspelling also
  // leaves --classes missing, and a message about that first would hide the real mistake.
  EXPECT_EQ(
      misspelt.err.rfind("lysim-design: unknown option '--clases' (did you mean --classes?)\n", 0),
      0u)
      << misspelt.err;
  // Asking for help is no error: the text goes to the normal output and the status is 0.
  const Result help = run_design({"lysim-design", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Example"), std::string::npos);
}

// ---- the tables as spreadsheets and other programs write them ----

// Each line of `csv` through `f`.
std::string each_line(const std::string& csv, const std::function<std::string(std::string)>& f) {
  // The function gets the line without its newline, which is added afterwards. A function that
  // appends "\r" thus makes CR LF line ends.
  std::istringstream in(csv);
  std::string line, out;
  while (std::getline(in, line)) out += f(line) + "\n";
  return out;
}

// The search goes on behind the inserted text. That matters where `to` contains `from`, as when a
// comma becomes a comma between quotes: starting again at the same place would find the new comma
// and never end. `from` must not be empty, for the same reason.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// Every cell in double quotes ("" where empty: R's write.csv, a spreadsheet
// told to quote all), or only the header's (R's default for numbers).
std::string quoted(const std::string& csv, bool header_only) {
  // The flag lives outside the lambda, which is called once for each line, and so marks the first
  // line only.
  bool header = true;
  return each_line(csv, [&](const std::string& line) {
    if (header_only && !header) return line;
    header = false;
    // The quotes around each comma close one cell and open the next, and the outer pair closes the
    // row: 9,,4.0 becomes "9","","4.0". This holds only while no cell contains a comma itself.
    return "\"" + replace_all(line, ",", "\",\"") + "\"";
  });
}

// A workbook of the CSV file `csv`, its numbers typed as numbers, written
// by GDAL's driver `driver` (XLSX, ODS).
void write_workbook(const fs::path& csv, const fs::path& to, const char* driver) {
  const char* const csv_driver[] = {"CSV", nullptr};
  // The CSV driver reads fields as text unless told to detect their types. With detection the
  // workbook gets number cells, which is the form the builder has to cope with.
  const char* const open_options[] = {"AUTODETECT_TYPE=YES", nullptr};
  GDALDatasetUniquePtr in(
      GDALDataset::Open(csv.c_str(), GDAL_OF_VECTOR, csv_driver, open_options, nullptr));
  ASSERT_TRUE(in);
  // No columns, rows or bands and an unknown data type are how GDAL creates a dataset for vector
  // layers.
  GDALDatasetUniquePtr out(GetGDALDriverManager()->GetDriverByName(driver)->Create(
      to.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  ASSERT_TRUE(out);
  // The workbook is complete once `out` is released at the end of the function. `out` is declared
  // after `in` and therefore released before it.
  ASSERT_NE(out->CopyLayer(in->GetLayer(0), "table"), nullptr);
}

// The profiles and surface tables in other forms give the same soil and
// design file, byte for byte; forms that cannot be read as meant are
// refused with the line or row, the column and what to change.
TEST(DesignBuilder, TablesInOtherFormsGiveTheSameFile) {
  // The first run, on the plain comma-separated tables, provides the bytes that the readable forms
  // below must reproduce.
  Inputs in;
  ASSERT_EQ(run_design(in.args()).status, 0);
  const std::string expected = testing::read_bytes(in.output);
  const std::string profiles = in.profiles, surface = in.surface;

  struct Form {
    const char* name;
    const char* extension;                         // of both tables
    std::function<std::string(std::string)> form;  // of each table's text
    std::vector<std::string> problems;             // empty: the file is written
    const char* workbook = nullptr;                // a GDAL driver writing the tables
  };
  // Where a table is to be quoted as well, quoted() must run first, because it finds the cells by
  // their commas.
  const auto semicolons = [](std::string t) { return replace_all(t, ",", ";"); };
  const Form forms[] = {
      {"semicolon-separated", ".csv", semicolons, {}},
      {"tab-separated", ".txt", [](std::string t) { return replace_all(t, ",", "\t"); }, {}},
      {"quoted header, as R writes it", ".csv", [](std::string t) { return quoted(t, true); }, {}},
      {"every cell quoted, semicolons",
       ".csv",
       [&](std::string t) { return semicolons(quoted(t, false)); },
       {}},
      {"byte-order mark, CR LF line ends and a comment line, as a spreadsheet saves it",
       ".csv",
       [](std::string t) {
         return "\xEF\xBB\xBF# exported\r\n" +
                each_line(t, [](std::string line) { return line + "\r"; });
       },
       {}},
      {"CR line ends (an old Mac file)",
       ".csv",
       [](std::string t) { return replace_all(t, "\n", "\r"); },
       {}},
      {"a name column whose quoted names hold commas",
       ".csv",
       [](std::string t) {
         // The text reads as: forest, mixed "old". The comma belongs to the cell and the doubled
         // quotes stand for single ones. The column is none of the builder's own, yet it is
         // accepted and must not shift the others. The flag starts anew for each table.
         bool header = true;
         return each_line(t, [&](const std::string& line) {
           const std::string name = header ? "name" : "\"forest, mixed \"\"old\"\"\"";
           header = false;
           return name + "," + line;
         });
       },
       {}},
      {"xlsx workbooks", ".csv", nullptr, {}, "XLSX"},
      {"ods workbooks", ".csv", nullptr, {}, "ODS"},
      {"semicolons and decimal commas",
       ".csv",
       [&](std::string t) {
         // The search includes the semicolon, so a match ends at the end of a cell. After the
         // change 0,453 is still one cell, split off by the semicolons around it, and the builder
         // can recognise it as a decimal comma.
         return replace_all(replace_all(semicolons(t), "4.5;", "4,5;"), "0.453;", "0,453;");
       },
       {"profiles table ", "profiles.csv (read as semicolon-separated, as its header line is):",
        "profiles.csv:2: class 1, layer 1, porosity: expected a number, found '0,453' (a "
        "decimal comma: write 0.453)"}},
      {"semicolons and a decimal comma in the surface table",
       ".csv",
       [&](std::string t) { return replace_all(semicolons(t), "4.5;", "4,5;"); },
       {"surface table ", "surface.csv (read as semicolon-separated, as its header line is):",
        "surface.csv:2: class 1, max_leaf_area_index: expected a number, found '4,5' (a decimal "
        "comma: write 4.5)"}},
      {"decimal commas in a comma-separated file",
       ".csv",
       [](std::string t) { return replace_all(t, "1,4.5,60.0", "1,4,5,60.0"); },
       {"surface.csv:2: 5 cells; the header has 4 columns (decimal commas? a number such as 0,437 "
        "makes two cells of a comma-separated row: write decimal points)"}},
      {"a header of semicolons and commas",
       ".csv",
       [](std::string t) { return replace_all(t, "class,max_leaf", "class;max_leaf"); },
       {"surface.csv:1: unknown column 'class;max_leaf_area_index'",
        "(the header line holds semicolons as well; it was split at commas: one separator "
        "throughout)"}},
      {"R's row names",
       ".csv",
       [](std::string t) {
         // The header gets an empty name. The counter is raised in the condition, so it is already
         // 2 when the first data row is built, and row - 1 gives "1".
         int row = 0;
         return each_line(t, [&](const std::string& line) {
           return (row++ == 0 ? "\"\"" : "\"" + std::to_string(row - 1) + "\"") + "," + line;
         });
       },
       {"profiles.csv:1: unknown column ''", "R's write.csv writes the row names there"}},
      {"a quote not closed",
       ".csv",
       [](std::string t) { return replace_all(t, "1,4.5,60.0", "1,\"4.5,60.0"); },
       {"surface.csv:2: column max_leaf_area_index: a quoted cell runs over several lines"}},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    // The tables and the output go to a folder of their own, while the rasters and the site file
    // stay those of `in`.
    ScratchDir dir;
    std::vector<std::string> args = in.args();
    const fs::path p = dir.path() / (std::string("profiles") + f.extension);
    const fs::path s = dir.path() / (std::string("surface") + f.extension);
    // The workbook forms have no function, and an empty std::function tests as false. Their tables
    // are written unchanged as CSV, from which the workbooks are then made.
    write_text(p, f.form ? f.form(profiles) : profiles);
    write_text(s, f.form ? f.form(surface) : surface);
    args[4] = p.string();
    args[6] = s.string();
    if (f.workbook) {
      // One side is made a std::string so that the text is compared; two char pointers would
      // compare addresses.
      const std::string ext = f.workbook == std::string("XLSX") ? ".xlsx" : ".ods";
      write_workbook(p, dir.path() / ("profiles" + ext), f.workbook);
      write_workbook(s, dir.path() / ("surface" + ext), f.workbook);
      args[4] = (dir.path() / ("profiles" + ext)).string();
      args[6] = (dir.path() / ("surface" + ext)).string();
    }
    args.back() = (dir.path() / "DESIGN.DAT").string();
    const Result r = run_design(args);
    if (f.problems.empty()) {
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(testing::read_bytes(args.back()) == expected);
      continue;
    }
    EXPECT_EQ(r.status, 1);
    for (const std::string& m : f.problems) EXPECT_NE(r.err.find(m), std::string::npos) << r.err;
  }
}

// A problem of a workbook's value names its row; its numbers of whole
// values (3.0 as a workbook stores it) are read as whole numbers.
TEST(DesignBuilder, WorkbookProblemsNameTheirRow) {
  // The order matters: args() first writes the sound surface.csv, then the changed table goes over
  // it and is turned into the workbook. With the header in row 1 and class 1 in row 2, class 2 is
  // in row 3.
  Inputs in;
  std::vector<std::string> args = in.args();
  write_text(in.path("surface.csv"), replaced(in.surface, "2,3.0,45.0,70.0", "2,3.0,45.0,170"));
  write_workbook(in.path("surface.csv"), in.path("surface.ods"), "ODS");
  args[6] = in.path("surface.ods").string();
  const Result r = run_design(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("surface.ods: row 3: class 2, curve_number: 170 is above 100"),
            std::string::npos)
      << r.err;
}

// Curve numbers of 25 and 20 are inside the allowed range, above 0 and up to 100, but low enough
// for a warning. One comes from the surface table and one from an override raster, as each source
// names its place in its own way. The status stays 0.
TEST(DesignBuilder, UnusualValuesAreWarnedAndWritten) {
  Inputs in;
  in.surface = replaced(in.surface, "2,3.0,45.0,70.0", "2,3.0,45.0,25.0");
  auto cn = kCurveNumbers;
  cn[0][1] = 20.0;
  write_raster(in.path("cn.tif"), cn, kNd, GDT_Float32);
  const Result r = run_design(in.args());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("warning: " + in.path("surface.csv").string() +
                       ":3: class 2, curve_number: found 25, possible but unusual"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("cn.tif: row 1, column 2 (cell 2, class 1): curve_number: 20, possible but "
                       "unusual"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(in.output));
}

// The guide's tables show, for each column and key, the unit and the allowed
// values of the record field it fills, as the checks use them.
TEST(DesignBuilder, GuideShowsTheUnitsAndRangesOfTheRecordFields) {
  std::istringstream guide(
      testing::read_bytes(fs::path(LYSIM_SOURCE_DIR) / "docs" / "design-builder.md"));
  std::string line;
  std::set<std::string> shown;
  while (std::getline(guide, line)) {
    if (line.rfind("| `", 0) != 0) continue;
    std::vector<std::string> cells;
    // The first bar is cut off, because splitting at it would give an empty cell in front and
    // shift the column name to cells[1].
    std::stringstream row(line.substr(1));
    std::string cell;
    while (std::getline(row, cell, '|')) {
      // A cell of blanks has no first character to find. Without the test for npos, substr would
      // throw.
      const std::size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
      cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
    }
    ASSERT_GE(cells.size(), 3u) << line;
    // Takes off the backquotes around the name, one at each end.
    const std::string column = cells[0].substr(1, cells[0].size() - 2);
    const design::Field* f = builder::field_of_column(column);
    if (f == nullptr) continue;  // class, layer
    SCOPED_TRACE(column);
    shown.insert(column);
    EXPECT_EQ(cells[1], f->unit);
    EXPECT_EQ(cells[2], design::allowed_text(f->error));
  }
  // The loop above checks the rows that the guide has. This second pass goes the other way and
  // finds the columns and keys that have no row there.
  std::vector<std::string_view> all = builder::profile_columns();
  all.insert(all.end(), builder::surface_columns().begin(), builder::surface_columns().end());
  all.insert(all.end(), builder::site_keys().begin(), builder::site_keys().end());
  for (std::string_view c : all)
    if (builder::field_of_column(c) != nullptr) {
      EXPECT_TRUE(shown.count(std::string(c))) << c << " is not in the guide";
    }
}

// ---- the climate station of every cell ----

// Stations W and E on the row between the test grid's first two rows, a
// column west and a column east of the middle (x = 552500): the western
// half of the grid is nearer W. E2 stands where E does, after it in the
// table: of stations at the same distance the first is taken.
constexpr const char* kStations =
    "station,x,y\nW,552125,5272875\nE,552875,5272875\nE2,552875,5272875\n";

// Runs the builder twice with the same design inputs, first with a table of stations and then with
// a raster of zones. W and E have the same y, so x decides: column 2 at 552375 is 250 m from W and
// 500 m from E, column 3 at 552625 the reverse. E2 gets no cell, hence 2 stations with cells out
// of 3.
TEST(DesignBuilder, TheAssignmentGivesEachCellItsNearestStationOrItsZone) {
  Inputs in;
  write_text(in.path("stations.csv"), kStations);
  std::vector<std::string> args = in.args();
  const fs::path cells = in.out_dir / "cells.csv";
  // These four arguments go to the end of the list, where the second run finds them again by
  // counting back from the end.
  args.insert(args.end(),
              {"--stations", in.path("stations.csv").string(), "--assignment", cells.string()});
  Result r = run_design(args);
  ASSERT_EQ(r.status, 0) << r.err;
  // Cells 1-4 in the first row, 5-7 in the second (its second place is
  // no-data), 8-11 in the third.
  EXPECT_EQ(testing::read_bytes(cells),
            "cell,station\n1,W\n2,W\n3,E\n4,E\n5,W\n6,E\n7,E\n8,W\n9,W\n10,E\n11,E\n");
  EXPECT_NE(r.out.find("climate station of each cell: " + cells.string() +
                       " (the nearest of the 3 stations of " + in.path("stations.csv").string() +
                       "), 2 stations with cells:\n    E: 6 cells\n    W: 5 cells\n"),
            std::string::npos)
      << r.out;

  // Zones of 500 m cells from the same corner: rows 1 and 2 of the grid in
  // the first row of zones, row 3 in the second.
  write_raster(in.path("zones.tif"), {{3, 4}, {5, 6}}, kNd, GDT_Int16, 500.0);
  // The station option and its file are exchanged in place, while --assignment keeps its path. The
  // second run therefore also replaces an assignment and a design file that are already there.
  args[args.size() - 4] = "--station-zones";
  args[args.size() - 3] = in.path("zones.tif").string();
  r = run_design(args);
  ASSERT_EQ(r.status, 0) << r.err;
  // The zone numbers serve as station names. Cell 5 is 375 m below the north edge and so in the
  // first row of zones, 375 / 500 < 1. Cell 8 is 625 m below it and in the second.
  EXPECT_EQ(testing::read_bytes(cells),
            "cell,station\n1,3\n2,3\n3,4\n4,4\n5,3\n6,4\n7,4\n8,5\n9,5\n10,6\n11,6\n");
}

TEST(DesignBuilder, AssignmentProblemsAreLocatedAndNothingIsWritten) {
  struct Case {
    const char* name;
    // Writes the files the case needs into the input folder and returns the options that name
    // them.
    std::function<std::vector<std::string>(Inputs&)> options;  // besides --assignment
    std::vector<std::string> expected;
    std::string assignment = "out/cells.csv";  // in the input folder
  };
  const std::vector<Case> cases{
      {"a station table without y",
       [](Inputs& in) {
         write_text(in.path("s.csv"), "station,x\nW,552125\n");
         return std::vector<std::string>{"--stations", in.path("s.csv").string()};
       },
       {"s.csv:1: no column 'y'"}},
      {"a station twice, a coordinate that is no number",
       [](Inputs& in) {
         write_text(in.path("s.csv"), "station,x,y\nW,552125,5272875\nW,1,2\nE,55x,3\n");
         return std::vector<std::string>{"--stations", in.path("s.csv").string()};
       },
       {"s.csv:3: station W appears again (first on line 2)",
        "s.csv:4: station E, x: expected a coordinate, found '55x'"}},
      {"a cell in a zone of no-data, a cell outside the zones",
       [](Inputs& in) {
         // The raster is one row of two 500 m zones. It covers the first two rows of the grid,
         // where cells 3, 4, 6 and 7 fall in the no-data half. Cells 8 to 11 of the third row lie
         // outside, which makes 8 cells without a station.
         write_raster(in.path("z.tif"), {{3, kNd}}, kNd, GDT_Int16, 500.0);
         return std::vector<std::string>{"--station-zones", in.path("z.tif").string()};
       },
       {"8 cells without a climate station (the zones of ",
        "row 1, column 3 (cell 3, class 2): it lies in ",
        "z.tif: row 1, column 2, which holds no zone (no-data)",
        "row 3, column 1 (cell 8, class 1): its centre (552125, 5272625) is outside the station "
        "zone raster"}},
      {"zones in another coordinate system",
       [](Inputs& in) {
         // The numbers of the corner and the cells fit the class raster. Only the system differs,
         // the next UTM zone, so a comparison of extents alone would let it pass.
         write_raster(in.path("z.tif"), {{3, 4}, {5, 6}}, kNd, GDT_Int16, 500.0, 32611);
         return std::vector<std::string>{"--station-zones", in.path("z.tif").string()};
       },
       {"z.tif: its coordinate reference system is not that of the class raster"}},
      {"the assignment over the station table",
       [](Inputs& in) {
         write_text(in.path("s.csv"), kStations);
         return std::vector<std::string>{"--stations", in.path("s.csv").string()};
       },
       {"--assignment ", "s.csv is --stations ", "the assignment written would replace an input"},
       "s.csv"},
      {"the assignment over a climate file the station table names",
       [](Inputs& in) {
         // The station table is an input, and so are the files it names. Only W_T.DAT is created,
         // the one the assignment would replace; the refusal must not depend on the other two.
         write_text(in.path("s.csv"),
                    "station,x,y,precipitation,temperature,solar\n"
                    "W,552125,5272875,W_P.DAT,W_T.DAT,W_S.DAT\n");
         write_text(in.path("W_T.DAT"), "the temperature of W\n");
         return std::vector<std::string>{"--stations", in.path("s.csv").string()};
       },
       {"W_T.DAT, a climate file of the station table --stations ",
        "the assignment written would replace an input"},
       "W_T.DAT"},
      {"a folder where the assignment goes",
       [](Inputs& in) {
         write_text(in.path("s.csv"), kStations);
         // The folder has the name that `assignment` takes by default, so the path exists but
         // cannot be written as a file.
         fs::create_directories(in.path("out/cells.csv"));
         return std::vector<std::string>{"--stations", in.path("s.csv").string()};
       },
       {"--assignment ", "cells.csv: a folder is there"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Inputs in;
    std::vector<std::string> args = in.args();
    args.insert(args.end(), {"--assignment", in.path(c.assignment).string()});
    const std::vector<std::string> more = c.options(in);
    args.insert(args.end(), more.begin(), more.end());
    // The snapshot follows args() and the case's own files, so these count as the state to keep.
    // No design file is there yet, so one written in spite of the problem would show as a new
    // file.
    const auto before = files_of(in.dir.path());
    const Result r = run_design(args);
    EXPECT_EQ(r.status, 1);
    for (const std::string& e : c.expected) EXPECT_NE(r.err.find(e), std::string::npos) << r.err;
    EXPECT_TRUE(files_of(in.dir.path()) == before);
  }
  // The options of the assignment go together.
  for (const std::vector<std::string>& more :
       {std::vector<std::string>{"--assignment", "cells.csv"},
        std::vector<std::string>{"--stations", "s.csv"},
        std::vector<std::string>{"--assignment", "c.csv", "--stations", "s.csv", "--station-zones",
                                 "z.tif"}}) {
    // The three sets are an assignment without a source of stations, a source without an
    // assignment, and both sources at once. They are faults of the command line, so the status is
    // 2 and not 1.
    Inputs in;
    std::vector<std::string> args = in.args();
    args.insert(args.end(), more.begin(), more.end());
    EXPECT_EQ(run_design(args).status, 2) << more.front();
  }
}

}  // namespace
}  // namespace lysim::testing
