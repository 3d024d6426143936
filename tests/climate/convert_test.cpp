// lysim-climate: gridded files to a weather store and the assignment, the
// located errors of bad inputs, and the same store however the data are
// split into files or the memory into slabs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "climate/converter.hpp"
#include "climate/store_reader.hpp"
#include "climate_fixture.hpp"
#include "support/checks.hpp"

namespace lysim::testing {
namespace {

using climate::StationTexts;

// Texts in the store's own station order, so for the base cells index 0 is y0x0, 1 is y0x1 and 2
// is y2x3.
std::vector<StationTexts> store_texts(const std::string& path) {
  climate::StoreReader r(path);
  std::vector<StationTexts> t;
  for (std::size_t i = 0; i < r.stations().size(); ++i) t.push_back(r.texts(i));
  return t;
}

// Compares with EXPECT rather than ASSERT, so one run shows which of the three texts differ.
void expect_same(const StationTexts& a, const StationTexts& b) {
  EXPECT_EQ(a.precipitation, b.precipitation);
  EXPECT_EQ(a.temperature, b.temperature);
  EXPECT_EQ(a.solar, b.solar);
}

// A grid cell reaches half a step to each side of its centre: y0 x0 covers longitudes -122.31 to
// -122.29 and latitudes 47.61 to 47.63. Cells 1 and 3 both lie in it, so four cells need only
// three stations.
TEST(Convert, StationsAreTheGridCellsTheCellsLieIn) {
  Conversion c;
  // No data where no cell needs it: a grid cell no cell lies in, and the
  // partial year's days that are left out.
  c.forcing.variables[0].fill = true;
  // The fill value stands at y1 x2, where none of the four cells lies, and on day 0, 1999-12-30,
  // which belongs to no whole year. The run must still succeed: a missing value counts only where
  // a station uses it.
  c.forcing.variables[0].value = [](std::size_t t, std::size_t y, std::size_t x) {
    if ((y == 1 && x == 2) || t == 0) return -9999.0;
    return base_precipitation(t, y, x);
  };
  ASSERT_EQ(c.run(), 0) << c.err;
  EXPECT_EQ(read_bytes(c.dir.path() / "out" / "climate-cells.csv"),
            "cell,station\n1,y0x0\n2,y0x1\n3,y0x0\n4,y2x3\n");
  EXPECT_NE(c.out.find("4 cells on 3 stations, years 2000-2001"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("days 1999-12-30 to 1999-12-31 left out"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("days 2002-01-01 to 2002-01-02 left out"), std::string::npos) << c.out;
  climate::StoreReader r(c.output() + "/climate.nc");
  ASSERT_EQ(r.stations(), (std::vector<std::string>{"y0x0", "y0x1", "y2x3"}));
  EXPECT_EQ(r.first_year(), 2000);
  EXPECT_EQ(r.last_year(), 2001);
  expect_same(r.texts(0), expected_texts(0, 0));
  expect_same(r.texts(1), expected_texts(0, 1));
  expect_same(r.texts(2), expected_texts(2, 3));
}

// Precipitation packed in int16 steps of 0.01 mm a day, in kg m-2 s-1.
TEST(Convert, PackedValuesAreUnpackedAndConverted) {
  // The base precipitation is a multiple of 0.37 mm, so whole hundredths hold it without loss:
  // 5.55 mm is stored as 555 and unpacks to 555 * 0.01 / 86400 kg m-2 s-1. One kg m-2 of water is
  // 1 mm deep, so the conversion must arrive at the texts of the unpacked base values.
  Conversion c;
  ForcingVariable& pr = c.forcing.variables[0];
  pr.type = NC_SHORT;
  pr.units = "kg m-2 s-1";
  pr.scale = 0.01 / 86400;
  pr.value = [](std::size_t t, std::size_t y, std::size_t x) {
    return std::round(base_precipitation(t, y, x) * 100);
  };
  ASSERT_EQ(c.run(), 0) << c.err;
  const std::vector<StationTexts> t = store_texts(c.output() + "/climate.nc");
  expect_same(t[1], expected_texts(0, 1));
}

// The mean of the daily minimum and maximum; the files of one variable
// split by year with a pattern, each with its own time units.
TEST(Convert, MinimumAndMaximumTemperatureAndFilesByYear) {
  // The packed minimum and maximum lie 300 steps of 0.01 K, or 3 K, below and above the base
  // temperature. Their mean is the base value again, so expected_texts holds unchanged.
  Conversion c;
  Forcing& f = c.forcing;
  f.variables[1].name = "tmin";
  // The entries are reached by index because push_back may move the vector's elements, which would
  // leave an earlier reference to one of them dangling.
  f.variables.push_back(f.variables[1]);
  f.variables[3].name = "tmax";
  f.variables[1].value = [](std::size_t t, std::size_t y, std::size_t x) {
    return base_temperature(t, y, x) - 300;
  };
  f.variables[3].value = [](std::size_t t, std::size_t y, std::size_t x) {
    return base_temperature(t, y, x) + 300;
  };
  // 1999-12-30 to 2000-12-31, and 2001-01-01 to 2002-01-02.
  std::vector<Forcing> parts(2, f);
  // Days 0 to 367 go into the first file and the remaining 367 days into the second, which counts
  // them in hours from its own origin: index 1 is hour 24, 2001-01-02.
  parts[0].time = daily(0, 2 + 366);
  parts[1].time_units = "hours since 2001-01-01";
  parts[1].time.clear();
  for (std::size_t d = 0; d < 367; ++d) parts[1].time.push_back(24.0 * static_cast<double>(d));
  for (auto& v : parts[1].variables) {
    // The value functions take the index within the file, so the second file must add the 368 days
    // of the first: its index 0 is day 368, 2001-01-01. The old function is captured by copy
    // because v.value is replaced by the new one; a call through v.value would recurse.
    auto whole = v.value;
    v.value = [whole](std::size_t t, std::size_t y, std::size_t x) { return whole(t + 368, y, x); };
  }
  write_forcing(c.dir.file("forcing_2001.nc"), parts[1]);
  write_forcing(c.dir.file("forcing_2000.nc"), parts[0]);
  c.dir.write("DESIGN.DAT", design_text(c.cells));
  const std::string files = c.dir.file("forcing_*.nc");
  std::string out, err;
  // Conversion::run names one forcing file and --temperature, so this test passes its own command
  // line with the file patterns and the two temperature options.
  ASSERT_EQ(run_climate({"--design", c.dir.file("DESIGN.DAT"), "--crs", "EPSG:4326",
                         "--precipitation", files + ":pr", "--tmin", files + ":tmin", "--tmax",
                         files + ":tmax", "--solar", files + ":rsds", "--output", c.output()},
                        out, err),
            0)
      << err;
  const std::vector<StationTexts> t = store_texts(c.output() + "/climate.nc");
  ASSERT_EQ(t.size(), 3u);
  expect_same(t[0], expected_texts(0, 0));
  expect_same(t[2], expected_texts(2, 3));
}

// Cells in UTM zone 10N on a latitude-longitude grid, and cells in degrees
// on a grid in UTM metres given by its CF grid mapping alone: the grid
// cells from coordinates transformed beforehand.
TEST(Convert, CellsAndGridInOtherCoordinateSystems) {
  // One place in both systems and the grid cell it lies in on each grid. The first point, at
  // easting 552125 and northing 5273125, falls in the 1 km cell centred on 552500, 5273500, so
  // y0x0; at latitude 47.6094 it is just south of the 47.61 edge between rows 0 and 1, so y1x0 on
  // the degree grid.
  struct Point {
    double e, n, lon, lat;
    const char* on_degrees;  // station on the 0.02 degree grid
    const char* on_metres;   // station on the 1 km grid
  };
  const Point points[] = {
      {552125, 5273125, -122.3064484, 47.6094346, "y1x0", "y0x0"},
      {553400, 5272300, -122.2895856, 47.6019082, "y1x1", "y1x1"},
      {555900, 5270600, -122.2565460, 47.5864024, "y2x2", "y3x3"},
      {560300, 5266300, -122.1986233, 47.5473212, "y4x5", "y7x8"},
  };
  // Replaces the axes and keeps the 366 days from 2000-01-01, one whole year, which is enough
  // where only the assignment is compared.
  auto grid = [](Forcing& f, std::vector<double> y, std::vector<double> x) {
    f.y = std::move(y);
    f.x = std::move(x);
    f.time = daily(2, 366);
  };
  {
    // The cells are projected and the grid is in degrees. The base grid ends at 47.57 N and 122.23
    // W, so it is extended to reach the fourth point.
    Conversion c;
    grid(c.forcing, {47.62, 47.60, 47.58, 47.56, 47.54},
         {-122.30, -122.28, -122.26, -122.24, -122.22, -122.20});
    c.crs = "EPSG:32610";
    c.cells.clear();
    for (const Point& p : points) c.cells.emplace_back(p.e, p.n);
    ASSERT_EQ(c.run(), 0) << c.err;
    std::string expected = "cell,station\n";
    for (std::size_t i = 0; i < 4; ++i)
      expected += std::to_string(i + 1) + "," + points[i].on_degrees + "\n";
    EXPECT_EQ(read_bytes(c.dir.path() / "out" / "climate-cells.csv"), expected);
  }
  {
    // The opposite case: the cells keep the default EPSG:4326 and the grid is in metres. Rows run
    // from north to south, so y falls by 1000 m with each index while x rises.
    Conversion c;
    std::vector<double> y, x;
    for (int k = 0; k < 10; ++k) {
      y.push_back(5273500.0 - 1000.0 * k);
      x.push_back(552500.0 + 1000.0 * k);
    }
    grid(c.forcing, y, x);
    c.forcing.projected = true;
    c.forcing.mapping_name = "transverse_mercator";
    // The parameters of UTM zone 10N on the WGS 84 ellipsoid, matching EPSG:32610 of the first
    // block. The option --crs describes the cells only, so the grid's system has to come from
    // these attributes.
    c.forcing.mapping = {{"scale_factor_at_central_meridian", 0.9996},
                         {"longitude_of_central_meridian", -123.0},
                         {"latitude_of_projection_origin", 0.0},
                         {"false_easting", 500000.0},
                         {"false_northing", 0.0},
                         {"semi_major_axis", 6378137.0},
                         {"inverse_flattening", 298.257223563}};
    c.cells.clear();
    for (const Point& p : points) c.cells.emplace_back(p.lon, p.lat);
    ASSERT_EQ(c.run(), 0) << c.err;
    std::string expected = "cell,station\n";
    for (std::size_t i = 0; i < 4; ++i)
      expected += std::to_string(i + 1) + "," + points[i].on_metres + "\n";
    EXPECT_EQ(read_bytes(c.dir.path() / "out" / "climate-cells.csv"), expected);
  }
}

// Slabs of a few days and blocks of one station give the same store as
// one slab and one block.
TEST(Convert, TheMemoryLimitChangesNothingButTheSteps) {
  // The first run also writes the forcing and design files that the request below reads again. The
  // request calls convert directly to set the memory limit, and writes to a folder of its own so
  // that both stores can be compared.
  Conversion c;
  ASSERT_EQ(c.run(), 0) << c.err;
  climate::ConvertRequest q;
  q.design = c.dir.file("DESIGN.DAT");
  q.crs = c.crs;
  q.output = c.dir.file("small");
  q.precipitation = {"--precipitation", "precipitation", climate::Quantity::Precipitation,
                     c.forcing_path(), "pr"};
  q.temperature = {"--temperature", "mean temperature", climate::Quantity::Temperature,
                   c.forcing_path(), "tas"};
  q.solar = {"--solar", "solar radiation", climate::Quantity::Solar, c.forcing_path(), "rsds"};
  q.memory = 2000;
  const climate::ConvertSummary s = climate::convert(q);
  // These two checks show that the small limit really split the work; without them the comparison
  // below could pass on two runs of the same shape. Three batches for the three stations means one
  // station in each.
  EXPECT_GT(s.slabs, 50u);
  EXPECT_EQ(s.batches, 3u);
  const auto a = store_texts(c.output() + "/climate.nc");
  const auto b = store_texts(q.output + "/climate.nc");
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) expect_same(a[i], b[i]);
  EXPECT_EQ(read_bytes(c.output() + "/climate-cells.csv"),
            read_bytes(q.output + "/climate-cells.csv"));
}

// A case changes a fresh base conversion through `change` before its inputs are written, so each
// one has a single departure from a conversion that succeeds.
struct BadInput {
  const char* name;
  std::function<void(Conversion&)> change;
  std::vector<const char*> message;  // parts of the message, in order
};

// Puts one missing precipitation value at the given day and grid cell and leaves the rest as base
// values. The lambda captures by copy because it is called when the file is written, after this
// function has returned.
void fill_at(Conversion& c, std::size_t day, std::size_t y, std::size_t x) {
  c.forcing.variables[0].fill = true;
  c.forcing.variables[0].value = [=](std::size_t t, std::size_t yy, std::size_t xx) {
    return t == day && yy == y && xx == x ? -9999.0 : base_precipitation(t, yy, xx);
  };
}

// Dates in the messages follow from day index 2 being 2000-01-01 and index 368 being 2001-01-01:
// index 400 is 32 days later, 2001-02-02. A value meant to stop the run has to lie in a grid cell
// some cell uses and in a whole year, or it would be ignored.
const BadInput kBadInputs[] = {
    {"noleap_calendar",
     [](Conversion& c) { c.forcing.calendar = "noleap"; },
     {"forcing.nc: time coordinate time: calendar 'noleap'", "standard (Gregorian)"}},
    {"360_day_calendar",
     [](Conversion& c) { c.forcing.calendar = "360_day"; },
     {"calendar '360_day'"}},
    {"six_hourly",
     [](Conversion& c) {
       // Steps of a quarter of a day are 6 hours.
       for (std::size_t i = 0; i < c.forcing.time.size(); ++i)
         c.forcing.time[i] = 0.25 * static_cast<double>(i);
     },
     {"forcing.nc: time coordinate time: a time step of 6 hours between time index 0 "
      "(1999-12-30) and 1: the data must be daily"}},
    {"a_day_missing",
     [](Conversion& c) {
       // Index 99 stays at 2000-04-07 and index 100 moves from 2000-04-08 to 2000-04-09, so
       // exactly one day is missing.
       for (std::size_t i = 100; i < c.forcing.time.size(); ++i) c.forcing.time[i] += 1;
     },
     {"forcing.nc: time coordinate time: day 2000-04-08 is missing between time index 99 "
      "(2000-04-07) and 100"}},
    {"fill_value_on_a_used_day",
     [](Conversion& c) { fill_at(c, 400, 0, 1); },
     {"forcing.nc: variable pr, 2001-02-02 (time index 400), grid cell y0 x1 47.620N 122.280W, "
      "used by cell 2 (line 2 of ",
      "DESIGN.DAT): a missing value (_FillValue)"}},
    {"nan_on_a_used_day",
     [](Conversion& c) {
       // The whole row y2 is NaN on that day, but only x3 holds a cell, so the message must name
       // that grid cell and not the first NaN of the row.
       c.forcing.variables[2].value = [](std::size_t t, std::size_t y, std::size_t x) {
         return t == 5 && y == 2 ? std::nan("") : base_solar(t, y, x);
       };
     },
     {"variable rsds, 2000-01-04 (time index 5), grid cell y2 x3", "a missing value (NaN)"}},
    {"grid_not_covering_a_cell",
     [](Conversion& c) { c.cells.emplace_back(-122.40, 47.60); },
     {"1 of the 5 cells of ", "are not covered by the grid of --precipitation pr in ",
      "cell 5 (line 5, x -122.4, y 47.6) lies at lon -122.4, lat 47.6, outside the grid",
      "(lon -122.31 to -122.23, lat 47.57 to 47.63)"}},
    {"a_variable_without_units",
     [](Conversion& c) { c.forcing.variables[0].units = ""; },
     {"forcing.nc: variable pr: no units attribute (the precipitation must say its units"}},
    {"units_of_another_quantity",
     [](Conversion& c) { c.forcing.variables[1].units = "mm/day"; },
     {"forcing.nc: variable tas: units 'mm/day' are not a temperature (degC, K)"}},
    {"units_that_are_no_unit",
     [](Conversion& c) { c.forcing.variables[2].units = "bogus"; },
     {"variable rsds: units 'bogus' are not a unit udunits-2 knows"}},
    {"negative_precipitation",
     [](Conversion& c) {
       c.forcing.variables[0].value = [](std::size_t t, std::size_t y, std::size_t x) {
         return t == 30 && y == 0 && x == 0 ? -0.5 : base_precipitation(t, y, x);
       };
     },
     {"pr in ", "forcing.nc, 2000-01-29, grid cell y0 x0 47.620N 122.300W (cell 1, line 1 of ",
      "): a precipitation of -0.50 mm a day; the climate files take 0 to 2000 mm"}},
    {"no_such_variable",
     [](Conversion& c) { c.solar = c.forcing_path() + ":ssrd"; },
     {"forcing.nc: variable ssrd: NetCDF: Variable not found"}},
    {"no_file_matches",
     [](Conversion& c) { c.solar = c.dir.file("solar_*.nc") + ":rsds"; },
     {"--solar ", "solar_*.nc:rsds: no file matches the pattern"}},
    {"years_beyond_the_data",
     [](Conversion& c) {
       // The data end on 2002-01-02, so the missing span begins the day after, inside the years
       // asked for.
       c.extra = {"--years", "2001-2003"};
     },
     {"--precipitation pr: no file holds 2002-01-03 to 2003-12-31 (the last file, ",
      "forcing.nc, ends on 2002-01-02)"}},
    {"no_days",
     [](Conversion& c) { c.forcing.time.clear(); },
     {"forcing.nc: variable pr: no file holds a day"}},
    {"no_whole_year",
     [](Conversion& c) { c.forcing.time.resize(300); },
     {"the variables hold 1999-12-30 to 2000-10-24 together, which is no whole calendar year"}},
    {"a_century_year_that_is_not_a_leap_year",
     [](Conversion& c) {
       // Two days of 2099 and the 365 days of 2100 make a whole year in the Gregorian calendar, so
       // the case gets past the whole-year check and fails on the length of the year.
       c.forcing.time_units = "days since 2099-12-30";
       c.forcing.time.resize(2 + 365);
     },
     {"year 2100: 365 days in the data's calendar, but the climate files count every fourth "
      "year as a leap year"}},
};

class BadInputs : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, StopWithTheirPlaceAndWriteNothing) {
  Conversion c;
  GetParam().change(c);
  EXPECT_EQ(c.run(), 1);
  // The search for each part begins where the one before was found, which checks their order while
  // leaving out the varying paths between them. A part that is not found leaves the position
  // alone, so the later ones are still checked.
  std::size_t at = 0;
  for (const char* part : GetParam().message) {
    const std::size_t found = c.err.find(part, at);
    EXPECT_NE(found, std::string::npos) << "'" << part << "' in\n" << c.err;
    if (found != std::string::npos) at = found;
  }
  EXPECT_NE(c.err.find("Nothing written."), std::string::npos);
  // The folder did not exist before the run, so a failed conversion must not even create it.
  EXPECT_FALSE(std::filesystem::exists(c.output()));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputs, ::testing::ValuesIn(kBadInputs), CaseName());

// Two files of one variable holding the same day, and a gap between files.
TEST(Convert, FilesThatOverlapOrLeaveDaysOut) {
  // File a holds days 0 to 199. In the p pair b starts at day 199, 2000-07-16, which both then
  // hold; in the q pair it starts at 210, which leaves out days 200 to 209, 2000-07-17 to
  // 2000-07-26. The values in b are not shifted to its first day, which does not matter because
  // both runs must stop on the dates.
  Conversion c;
  Forcing a = c.forcing, b = c.forcing;
  a.time = daily(0, 200);
  b.time = daily(199, kBaseDays - 199);
  write_forcing(c.dir.file("p_a.nc"), a);
  write_forcing(c.dir.file("p_b.nc"), b);
  b.time = daily(210, kBaseDays - 210);
  write_forcing(c.dir.file("q_a.nc"), a);
  write_forcing(c.dir.file("q_b.nc"), b);
  c.dir.write("DESIGN.DAT", design_text(c.cells));
  for (const char* pattern : {"p_*.nc", "q_*.nc"}) {
    const std::string files = c.dir.file(pattern);
    std::string out, err;
    EXPECT_EQ(run_climate({"--design", c.dir.file("DESIGN.DAT"), "--crs", "EPSG:4326",
                           "--precipitation", files + ":pr", "--temperature", files + ":tas",
                           "--solar", files + ":rsds", "--output", c.output()},
                          out, err),
              1);
    if (pattern[0] == 'p')
      EXPECT_NE(err.find("p_b.nc: holds 2000-07-16, which " + c.dir.file("p_a.nc") + " holds too"),
                std::string::npos)
          << err;
    else
      EXPECT_NE(err.find("--precipitation pr: no file holds 2000-07-17 to 2000-07-26 (after " +
                         c.dir.file("q_a.nc") + ", before " + c.dir.file("q_b.nc") + ")"),
                std::string::npos)
          << err;
  }
}

// A conversion that fails leaves the files of an earlier one as they were.
TEST(Convert, AFailureLeavesTheEarlierFiles) {
  Conversion c;
  ASSERT_EQ(c.run(), 0) << c.err;
  const std::string store = read_bytes(c.output() + "/climate.nc");
  const std::string cells = read_bytes(c.output() + "/climate-cells.csv");
  // Day 100 lies in 2000 and y2 x3 is the grid cell of cell 4, so the missing value is one the
  // second run needs.
  fill_at(c, 100, 2, 3);
  EXPECT_EQ(c.run(), 1);
  EXPECT_EQ(read_bytes(c.output() + "/climate.nc"), store);
  EXPECT_EQ(read_bytes(c.output() + "/climate-cells.csv"), cells);
  // Exactly the store and the assignment remain, so the failed run has left no partial or
  // temporary file beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c.output()),
                          std::filesystem::directory_iterator{}),
            2);
}

// An output folder where a file written would be an input (a forcing file
// named climate.nc, a design file named climate-cells.csv, or either by
// another path) is refused before anything is written.
TEST(Convert, OutputsThatWouldReplaceAnInput) {
  namespace fs = std::filesystem;
  for (const bool forcing : {true, false}) {
    SCOPED_TRACE(forcing ? "forcing file" : "design file");
    Conversion c;
    ASSERT_EQ(c.run(), 0) << c.err;
    // The output folder is emptied and then holds only a copy of one input under the name of a
    // file the conversion writes. A single entry at the end therefore shows that nothing was
    // added.
    fs::remove_all(c.output());
    fs::create_directories(c.output());
    const std::string input = c.output() + (forcing ? "/climate.nc" : "/climate-cells.csv");
    fs::copy_file(forcing ? c.forcing_path() : c.dir.file("DESIGN.DAT"), input);
    const std::string before = read_bytes(input);
    if (forcing) c.solar = input + ":rsds";
    // The output folder is spelled with a trailing /./ so that its paths differ as text from the
    // input's, though they lead to the same file. A plain comparison of strings would miss the
    // clash.
    std::vector<std::string> args{"--design",        forcing ? c.dir.file("DESIGN.DAT") : input,
                                  "--crs",           c.crs,
                                  "--precipitation", c.forcing_path() + ":pr",
                                  "--temperature",   c.forcing_path() + ":tas",
                                  "--solar",         forcing ? c.solar : c.forcing_path() + ":rsds",
                                  "--output",        c.output() + "/./"};
    EXPECT_EQ(run_climate(args, c.out, c.err), 1);
    EXPECT_NE(c.err.find(forcing ? "is a file of --solar" : "is --design"), std::string::npos)
        << c.err;
    EXPECT_NE(c.err.find("writing it would destroy that file"), std::string::npos) << c.err;
    EXPECT_EQ(read_bytes(input), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(c.output()), fs::directory_iterator{}), 1);
  }
  // A folder in the place of the assignment: refused before the store of an
  // earlier conversion is replaced.
  Conversion c;
  ASSERT_EQ(c.run(), 0) << c.err;
  const std::string store = read_bytes(c.output() + "/climate.nc");
  fs::remove(c.output() + "/climate-cells.csv");
  fs::create_directory(c.output() + "/climate-cells.csv");
  // The precipitation is raised by 1 mm so that a new store would have other bytes. With the same
  // data, a store replaced before the refusal could look untouched.
  c.forcing.variables[0].value = [](std::size_t t, std::size_t y, std::size_t x) {
    return base_precipitation(t, y, x) + 1;
  };
  EXPECT_EQ(c.run(), 1);
  EXPECT_NE(c.err.find("climate-cells.csv is a folder"), std::string::npos) << c.err;
  EXPECT_EQ(read_bytes(c.output() + "/climate.nc"), store);
}

// The assignment names cells by number: a number used twice, or a record
// without a readable number and coordinates, stops the conversion.
TEST(Convert, DesignFilesWhoseCellsCannotBeNamed) {
  // The inputs are written once here and the runs use run(false), because run(true) would write
  // the design file anew and undo the edits.
  Conversion c;
  write_forcing(c.forcing_path(), c.forcing);
  std::string design = design_text(c.cells);
  // A record takes 121 characters with its line end, so record 4 starts at 3 * 121 = 363, and its
  // first 10 columns hold the cell number.
  design.replace(std::size_t{3} * 121, 10, "         1");  // record 4 numbered 1
  c.dir.write("DESIGN.DAT", design);
  EXPECT_EQ(c.run(false), 1);
  EXPECT_NE(c.err.find("1 cell number is used by two records (the assignment of cells to "
                       "stations names each cell by its number):\n  cell 1: lines 1 and 4"),
            std::string::npos)
      << c.err;
  // Offset 131 is column 11 of record 2, the start of its x coordinate. The replacement is again
  // 10 characters long, so the records after it stay in place. Record 4 still carries the repeated
  // number, yet the unreadable record is what must be reported.
  design.replace(121 + 10, 10, "   -122.x ");
  c.dir.write("DESIGN.DAT", design);
  EXPECT_EQ(c.run(false), 1);
  EXPECT_NE(c.err.find("1 record without a readable cell number and coordinates:"),
            std::string::npos)
      << c.err;
  EXPECT_NE(c.err.find("DESIGN.DAT:2"), std::string::npos) << c.err;
  EXPECT_NE(c.err.find("x coordinate"), std::string::npos) << c.err;
}

// In turn: no --crs, a file without its variable, --temperature together with --tmin and --tmax,
// --station-files with no more than a station and a folder, and years in reverse order. The status
// is 2 here, against 1 for bad input data, and the files named do not exist, so the command line
// has to be refused before they are opened.
TEST(Convert, BadCommandLines) {
  const std::vector<std::vector<std::string>> cases = {
      {"--design", "D", "--precipitation", "f.nc:pr", "--temperature", "f.nc:tas", "--solar",
       "f.nc:rsds", "--output", "o"},
      {"--design", "D", "--crs", "EPSG:4326", "--precipitation", "f.nc", "--temperature",
       "f.nc:tas", "--solar", "f.nc:rsds", "--output", "o"},
      {"--design", "D", "--crs", "EPSG:4326", "--precipitation", "f.nc:pr", "--temperature",
       "f.nc:tas", "--tmin", "f.nc:a", "--tmax", "f.nc:b", "--solar", "f.nc:rsds", "--output", "o"},
      {"--station-files", "y0x0", "dir"},
      {"--design", "D", "--crs", "EPSG:4326", "--precipitation", "f.nc:pr", "--temperature",
       "f.nc:tas", "--solar", "f.nc:rsds", "--output", "o", "--years", "2012-2010"},
  };
  for (const auto& args : cases) {
    std::string out, err;
    EXPECT_EQ(run_climate(args, out, err), 2) << args[1];
    EXPECT_NE(err.find("Run 'lysim-climate --help'"), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace lysim::testing
