#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/errors.hpp"
#include "fixtures.hpp"
#include "input/climate.hpp"

namespace lysim::testing {
namespace {

using testing::climate_file;
using testing::ClimateKind;
using testing::message_of;
using testing::ScratchDir;

// A cell state wired to a run's climate data, positioned after the headers
// as at the start of a cell.
struct Cell {
  // Kept in the Cell because every READCD call is given this loaded data again; the state holds
  // the current position and the current year's values.
  ClimateData data;
  std::unique_ptr<SimulationState> s = std::make_unique<SimulationState>();
  std::string console, report;  // the cell's notes
  explicit Cell(ClimateData d) : data(std::move(d)) {
    s->notes = {&console, &report};
    rewind_climate(*s);
    read_climate_headers(*s, data);
  }
  void readcd(int& year, int& days, int& leap) { READCD(*s, data, year, days, leap); }
};

// A year counts as leap when it divides by 4, with no exception for centuries: 1900 = 4 x 475
// gives 366 days. Zero and negative years follow the same rule, so -4 is leap and -3 is not.
TEST(Leap, EveryFourthYearWithoutCenturyRule) {
  struct Case {
    int year, days, flag;
  } cases[] = {{2012, 366, 1}, {2013, 365, 0}, {1900, 366, 1}, {2000, 366, 1},
               {-4, 366, 1},   {-3, 365, 0},   {0, 366, 1}};
  for (const Case& c : cases) {
    // Starts at a value LEAP does not return here, so a call that left the flag unset would fail
    // the comparison.
    int flag = -1;
    EXPECT_EQ(LEAP(c.year, flag), c.days) << c.year;
    EXPECT_EQ(flag, c.flag) << c.year;
  }
}

// The cases sit on both sides of month ends. Day 60 is 29 February in a leap year but 1 March
// otherwise, and day 335 is 30 November or 1 December. Days outside the year, such as 366 without
// the leap flag or day 0, give month 1.
TEST(Month, DaysOfTheYear) {
  struct Case {
    int day, leap, month;
  } cases[] = {{1, 0, 1},    {31, 0, 1},   {32, 0, 2},   {59, 0, 2},   {59, 1, 2},
               {60, 1, 2},   {60, 0, 3},   {61, 1, 3},   {334, 0, 11}, {335, 0, 12},
               {335, 1, 11}, {365, 0, 12}, {366, 1, 12}, {366, 0, 1},  {0, 0, 1}};
  for (const Case& c : cases) EXPECT_EQ(MONTH(c.day, c.leap), c.month) << c.day << " " << c.leap;
}

TEST(Climate, ExampleHeadersAndFirstYear) {
  const std::string dir = testing::example_dir();
  Cell cell(load_climate(dir + "/SEA_PRECIP_4Y.DAT", dir + "/SEA_TEMPER_4Y.DAT",
                         dir + "/SEA_SOLAR_4Y.DAT"));
  const SimulationState& s = *cell.s;
  const ClimateHeaders& h = s.climate_headers;
  EXPECT_EQ(h.precip_source_code, 7);
  EXPECT_EQ(h.temperature_source_code, 7);
  EXPECT_EQ(h.solar_source_code, 7);
  // Titles keep their full 40 columns: the 14 characters of the name are followed by 26 blanks,
  // which are not trimmed.
  EXPECT_EQ(h.precip_title, "SEATTLE WA USA" + std::string(26, ' '));
  EXPECT_EQ(h.solar_title.size(), 40u);
  // The monthly normals are indexed from 1, so [1] is January and [12] is December.
  EXPECT_EQ(h.precip_normals[1], 116.50f);
  EXPECT_EQ(h.precip_normals[2], 105.50f);
  EXPECT_EQ(h.precip_normals[12], 155.68f);
  EXPECT_EQ(h.temperature_normals[1], 5.46f);
  EXPECT_EQ(h.temperature_normals[12], 5.76f);
  EXPECT_EQ(h.station_latitude, 47.61f);
  EXPECT_EQ(s.site.precip_data_units, 2);
  EXPECT_EQ(s.site.temp_data_units, 2);
  EXPECT_EQ(s.site.solar_data_units, 2);
  EXPECT_EQ(s.climate_pos.precip_line, 5);

  int year = 0, days = 0, leap = 0;
  cell.readcd(year, days, leap);
  EXPECT_EQ(year, 2012);
  EXPECT_EQ(days, 366);
  EXPECT_EQ(leap, 1);
  // A reference, not a copy: the checks on y after the later readcd calls see the year read last.
  const ClimateYear& y = s.climate;
  // Line 5: "      2012 0.0010.90 0.8020.30 ..." (fields touch).
  EXPECT_EQ(y.daily_precipitation[1], 0.0f);
  // Precipitation fields are five columns wide from column 11, so day 2 is columns 16-20 and must
  // be cut by position, as no blank separates it from day 1. The file's unit code 2 means
  // millimetres, and the state holds inches: 10.90 / 25.4 is about 0.429.
  EXPECT_EQ(y.daily_precipitation[2], 10.90f / 25.4f);
  EXPECT_EQ(y.daily_precipitation[4], 20.30f / 25.4f);
  // Line 40: "      201222.60 2.00 ..." : day 351.
  EXPECT_EQ(y.daily_precipitation[351], 22.60f / 25.4f);
  // Line 41: days 361-366 then blank days 367-370 (kept in mm).
  EXPECT_EQ(y.daily_precipitation[361], 4.60f / 25.4f);
  EXPECT_EQ(y.daily_precipitation[367], 0.0f);
  // Degrees Celsius become Fahrenheit: 8.9 x 1.8 + 32 = 48.02. The expected value uses the same
  // float arithmetic as the stored one, which is what allows an exact comparison.
  EXPECT_EQ(y.daily_temperature[1], 8.9f * 1.8f + 32.0f);
  EXPECT_EQ(y.daily_temperature[366], 1.1f * 1.8f + 32.0f);
  // Solar radiation in MJ/m2 is stored in langleys through the factor 23.89, so 4.9 becomes about
  // 117.1.
  EXPECT_EQ(y.daily_solar_radiation[1], 4.9f * 23.89f);
  EXPECT_EQ(y.daily_solar_radiation[366], 3.7f * 23.89f);
  EXPECT_TRUE(cell.console.empty());

  // Each call moves on by one block, so the years arrive in file order without being asked for by
  // number.
  for (int expected : {2013, 2014, 2015}) {
    cell.readcd(year, days, leap);
    EXPECT_EQ(year, expected);
    EXPECT_EQ(days, 365);
  }
  // Day 366 of a 365-day year is blank: zero.
  EXPECT_EQ(y.daily_temperature[366], 0.0f * 1.8f + 32.0f);

  // A fifth year is not in the files.
  const std::string m = message_of([&] { cell.readcd(year, days, leap); });
  EXPECT_NE(m.find("SEA_PRECIP_4Y.DAT"), std::string::npos) << m;
  EXPECT_NE(m.find("year block 5 (lines 153-189) is missing: the file ends at line 152"),
            std::string::npos)
      << m;

  // Rewound, the cell reads the first year again.
  rewind_climate(*cell.s);
  read_climate_headers(*cell.s, cell.data);
  cell.readcd(year, days, leap);
  EXPECT_EQ(year, 2012);
}

TEST(Climate, ExampleWinterRadiation) {
  // Expected values from an independent run of the same reads with a classic
  // compiler (formatted reads of the winter layouts at seven-column positions).
  const std::string dir = testing::example_dir();
  const ClimateData c = load_climate(dir + "/SEA_PRECIP_4Y.DAT", dir + "/SEA_TEMPER_4Y.DAT",
                                     dir + "/SEA_SOLAR_4Y.DAT");
  // The float is copied into an integer so that the comparison is of the exact bit pattern,
  // without any tolerance.
  std::uint32_t north_bits = 0;
  std::memcpy(&north_bits, &c.winter_radiation_north, 4);
  EXPECT_EQ(north_bits, 0x42B2C04Bu) << c.winter_radiation_north;  // 89.3755722
  // Neighbouring floats near 595 are about 0.00006 apart, so this tolerance accepts a difference
  // in the last bit but nothing larger.
  EXPECT_NEAR(c.winter_radiation_south, 594.957458f, 0.0001f);
}

// Each year block labelled with its own year; day values vary by day.
double precip_value(int, int day) { return (day % 40) * 0.25; }
// Rises by 0.5 per day in a cycle of 30 days and by 1 per block, so reading the wrong block shows
// up as a shifted value. Day 10 of block 1 is -5 + 5 + 1 = 1 degree C.
double temperature_value(int block, int day) { return -5.0 + (day % 30) * 0.5 + block; }
// Runs from 1.0 to 10.5, well inside the daily limit of 50 MJ/m2, and is never 0, so it differs
// from a blank field read as 0.
double solar_value(int, int day) { return 1.0 + (day % 20) * 0.5; }

// The precipitation file decides the year, 1987, and its length of 365 days. The other two files
// are compared with it, and each mismatch writes one warning, temperature before solar radiation.
// The same text has to reach the console and the report.
TEST(Climate, YearMismatchWarningsConsoleThenReport) {
  ScratchDir dir;
  const auto p = dir.write("p.dat", climate_file(ClimateKind::Precip, 2, {1987}, precip_value));
  const auto t =
      dir.write("t.dat", climate_file(ClimateKind::Temperature, 2, {1988}, temperature_value));
  const auto r = dir.write("r.dat", climate_file(ClimateKind::SolarMetric, 2, {1989}, solar_value));
  Cell cell(load_climate(p, t, r));
  int year = 0, days = 0, leap = 0;
  cell.readcd(year, days, leap);
  EXPECT_EQ(year, 1987);
  EXPECT_EQ(days, 365);
  const std::string expected =
      " \n WARNING:  TEMPERATURE FOR YEAR 1988 USED WITH PRECIPITATION FOR YEAR 1987\n\n"
      " \n WARNING:  SOLAR RADIATION FOR YEAR 1989 USED WITH PRECIPITATION FOR YEAR 1987\n\n";
  EXPECT_EQ(cell.console, expected);
  EXPECT_EQ(cell.report, expected);
  // The data are used as read.
  EXPECT_EQ(cell.s->climate.daily_temperature[10], (-5.0f + 5.0f + 1.0f) * 1.8f + 32.0f);
}

// Each line of a block carries a year label, but the comparison between files looks at the label
// on the block's last line. A wrong label on its first line therefore gives no warning.
TEST(Climate, OnlyTheYearOfLine37IsCompared) {
  ScratchDir dir;
  auto text = climate_file(ClimateKind::Temperature, 2, {1988}, temperature_value);
  // Line 5 (the block's first line) labelled with another year.
  text.replace(text.find(" 1988"), 5, " 1777");
  const auto t = dir.write("t.dat", text);
  const auto p = dir.write("p.dat", climate_file(ClimateKind::Precip, 2, {1988}, precip_value));
  const auto r = dir.write("r.dat", climate_file(ClimateKind::SolarMetric, 2, {1988}, solar_value));
  Cell cell(load_climate(p, t, r));
  int year = 0, days = 0, leap = 0;
  cell.readcd(year, days, leap);
  EXPECT_EQ(year, 1988);
  EXPECT_EQ(days, 366);
  EXPECT_EQ(leap, 1);
  EXPECT_TRUE(cell.console.empty()) << cell.console;
}

// Unit code 1 marks langleys, which the state already uses, so the values must arrive without the
// factor 23.89. Day 17 is the seventh field of its line, columns 42-47 at a width of six; a reader
// using the seven-column MJ/m2 layout would look at columns 48-54 instead.
TEST(Climate, LangleyFileReadInSixColumnsWithoutConversion) {
  ScratchDir dir;
  const auto p = dir.write("p.dat", climate_file(ClimateKind::Precip, 2, {2001}, precip_value));
  const auto t =
      dir.write("t.dat", climate_file(ClimateKind::Temperature, 2, {2001}, temperature_value));
  const auto r = dir.write("r.dat", climate_file(ClimateKind::SolarLangleys, 1, {2001},
                                                 [](int, int day) { return 100.0 + day * 0.5; }));
  Cell cell(load_climate(p, t, r));
  EXPECT_EQ(cell.s->site.solar_data_units, 1);
  int year = 0, days = 0, leap = 0;
  cell.readcd(year, days, leap);
  EXPECT_EQ(cell.s->climate.daily_solar_radiation[1], 100.5f);
  EXPECT_EQ(cell.s->climate.daily_solar_radiation[17], 108.5f);
  EXPECT_EQ(cell.s->climate.daily_solar_radiation[365], 282.5f);
}

// Loading accepts a file that ends inside a block, and so does reading the complete first year.
// The error comes when the run asks for the incomplete year, and names the file at fault.
TEST(Climate, ShortFileStopsAtTheMissingBlock) {
  ScratchDir dir;
  const auto p =
      dir.write("p.dat", climate_file(ClimateKind::Precip, 2, {2001, 2002}, precip_value));
  // The temperature file's second block ends after 20 lines.
  const auto t = dir.write(
      "t.dat", climate_file(ClimateKind::Temperature, 2, {2001, 2002}, temperature_value, 20));
  const auto r =
      dir.write("r.dat", climate_file(ClimateKind::SolarMetric, 2, {2001, 2002}, solar_value));
  Cell cell(load_climate(p, t, r));
  int year = 0, days = 0, leap = 0;
  cell.readcd(year, days, leap);
  const std::string m = message_of([&] { cell.readcd(year, days, leap); });
  EXPECT_NE(m.find(t), std::string::npos) << m;
  EXPECT_NE(m.find("year block 2 (lines 42-78) is cut short: the file ends at line 61"),
            std::string::npos)
      << m;
}

// An unreadable number stops load_climate itself, before any year is read, although the field lies
// in the second block and the other two files hold one year each.
TEST(Climate, BadFieldFailsWhenLoaded) {
  ScratchDir dir;
  auto text = climate_file(ClimateKind::Precip, 2, {2001, 2002}, precip_value);
  // Day 3 of block 2, line 2 (file line 43), columns 21-25.
  std::size_t at = 0;
  for (int line = 1; line < 43; ++line) at = text.find('\n', at) + 1;
  text.replace(at + 20, 5, " 1.x0");
  const auto p = dir.write("p.dat", text);
  const auto t =
      dir.write("t.dat", climate_file(ClimateKind::Temperature, 2, {2001}, temperature_value));
  const auto r = dir.write("r.dat", climate_file(ClimateKind::SolarMetric, 2, {2001}, solar_value));
  const std::string m = message_of([&] { load_climate(p, t, r); });
  EXPECT_NE(m.find(p + ":43"), std::string::npos) << m;
  EXPECT_NE(m.find("columns 21-25"), std::string::npos) << m;
  EXPECT_NE(m.find("1.x0"), std::string::npos) << m;
}

// The checks of the three files before the run: each case builds the files
// from the same values and spoils one thing.
struct CheckedFiles {
  ScratchDir& dir;
  // The texts below are built once from these years in the constructor. A test that changes years
  // afterwards has to rebuild each text it wants to follow the change.
  std::vector<int> years{2001, 2002, 2003};
  std::string precip, temperature, solar;
  explicit CheckedFiles(ScratchDir& d) : dir(d) {
    precip = climate_file(ClimateKind::Precip, 2, years, precip_value);
    temperature = climate_file(ClimateKind::Temperature, 2, years, temperature_value);
    solar = climate_file(ClimateKind::SolarMetric, 2, years, solar_value);
  }
  // Writes the current texts under the same three names on every call, so changes made to them
  // before the call are what gets loaded, and messages can be matched by p.dat, t.dat and r.dat.
  ClimateData load() const {
    return load_climate(dir.write("p.dat", precip), dir.write("t.dat", temperature),
                        dir.write("r.dat", solar));
  }
};

// Replaces the text at line n (1-based), columns [first, first + text.size()).
void set_columns(std::string& file, int n, int first, const std::string& text) {
  std::size_t at = 0;
  for (int i = 1; i < n; ++i) at = file.find('\n', at) + 1;
  // Overwrites as many characters as text holds, so the line keeps its length and the later fields
  // keep their columns. The caller must pass a text of the full field width, blanks included.
  file.replace(at + static_cast<std::size_t>(first - 1), text.size(), text);
}

// Puts the warnings into one string so that a test can search for a phrase without knowing its
// index.
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += x + "\n";
  return s;
}

TEST(ClimateChecks, SoundFilesPass) {
  ScratchDir dir;
  CheckedFiles f(dir);
  // The second argument is the number of years the run needs. It equals the number held by the
  // files here, 3, and 4 for the example below.
  EXPECT_TRUE(check_climate(f.load(), 3).empty());
  const std::string example = testing::example_dir();
  EXPECT_TRUE(
      check_climate(load_climate(example + "/SEA_PRECIP_4Y.DAT", example + "/SEA_TEMPER_4Y.DAT",
                                 example + "/SEA_SOLAR_4Y.DAT"),
                    4)
          .empty());
}

TEST(ClimateChecks, Warnings) {
  ScratchDir dir;
  {
    // Years 2001, 2003, 2002: a gap, then a step back.
    CheckedFiles f(dir);
    f.years = {2001, 2003, 2002};
    f.precip = climate_file(ClimateKind::Precip, 2, f.years, precip_value);
    const std::string w = joined(check_climate(f.load(), 3));
    EXPECT_NE(w.find("p.dat:42: year block 2 is year 2003 after year 2001 (a gap)"),
              std::string::npos)
        << w;
    EXPECT_NE(w.find("p.dat:79: year block 3 is year 2002 after year 2003 (a step back)"),
              std::string::npos)
        << w;
    // The temperature file's years now differ from block 2 on: said once.
    EXPECT_NE(w.find("t.dat:78: year block 2 of the temperature file is year 2002, the "
                     "precipitation file's"),
              std::string::npos)
        << w;
    // Block 3 differs as well, 2003 against 2002, but a warning for every later block would repeat
    // the same cause.
    EXPECT_EQ(w.find("year block 3 of the temperature"), std::string::npos) << w;
  }
  {
    // Blank days: day 15 of block 1 and day 366 of 2002 (a common year: not
    // used, not counted) and day 366 of 2004 (a leap year: counted).
    CheckedFiles f(dir);
    f.years = {2001, 2002, 2004};
    f.precip = climate_file(ClimateKind::Precip, 2, f.years, precip_value);
    f.temperature = climate_file(ClimateKind::Temperature, 2, f.years, temperature_value);
    f.solar = climate_file(ClimateKind::SolarMetric, 2, f.years, solar_value);
    set_columns(f.temperature, 6, 30, "      ");            // day 15
    set_columns(f.temperature, 4 + 37 + 37, 36, "      ");  // day 366 of 2002
    set_columns(f.temperature, 4 + 3 * 37, 36, "      ");   // day 366 of 2004
    const std::string w = joined(check_climate(f.load(), 3));
    // Of the three blanked fields two are counted: day 15 of 2001 and day 366 of 2004.
    EXPECT_NE(w.find("t.dat: 2 blank day fields of days the run uses, read as 0; the first is "
                     "day 15 of year block 1 (line 6, columns 30-35)"),
              std::string::npos)
        << w;
  }
}

// Numbers split by a blank: the first ten listed with their places, the
// rest counted; a langley file of langley values gives no warning, one of
// MJ/m2 values does.
TEST(ClimateChecks, SplitNumbersAndLangleysInTheRangeOfMegajoules) {
  ScratchDir dir;
  {
    CheckedFiles f(dir);
    // Spoils the second field on twelve lines, days 2, 12 and so on to 112, which is two more than
    // the list will show.
    for (int n = 5; n <= 16; ++n) set_columns(f.temperature, n, 12, "  1 .5");
    const std::vector<std::string> w = check_climate(f.load(), 3);
    // Ten listed numbers and one closing line with the count of the rest make 11.
    ASSERT_EQ(w.size(), 11u) << joined(w);
    EXPECT_EQ(w[0].rfind(dir.file("t.dat") + ":5: year block 1, day 2 (columns 12-17): '1 .5' has "
                                             "a blank inside the number and is read as 1.5",
                         0),
              0u)
        << w[0];
    EXPECT_EQ(w[10], dir.file("t.dat") + ": 2 more numbers with a blank inside (not listed)");
  }
  auto langleys = [](double scale) {
    // The scale is captured by value because the inner function outlives the call that made it.
    return [scale](int, int day) { return scale * (1.0 + 0.5 * (day % 60)); };
  };
  {
    CheckedFiles f(dir);
    // The values reach 20 x 30.5 = 610, which is plausible for langleys and below their limit of
    // 1200.
    f.solar = climate_file(ClimateKind::SolarLangleys, 1, f.years, langleys(20.0));
    EXPECT_TRUE(check_climate(f.load(), 3).empty());
  }
  {
    CheckedFiles f(dir);
    f.solar = climate_file(ClimateKind::SolarLangleys, 1, f.years, langleys(1.0));
    const std::string w = joined(check_climate(f.load(), 3));
    EXPECT_NE(
        w.find(dir.file("r.dat") + ":2: the unit code is 1 (langleys), but no day of the "
                                   "file's 3 years is above 50 (the largest is 30.5, line 10)"),
        std::string::npos)
        << w;
  }
}

TEST(ClimateChecks, ErrorsAreListedTogether) {
  ScratchDir dir;
  CheckedFiles f(dir);
  // Precipitation: a line of block 2 repeated (block 3 then starts with the
  // last line of 2002), and a day above 2000 mm.
  std::size_t at = 0;
  for (int i = 1; i < 50; ++i) at = f.precip.find('\n', at) + 1;
  const std::string line50 = f.precip.substr(at, f.precip.find('\n', at) + 1 - at);
  f.precip.insert(at, line50);
  set_columns(f.precip, 5, 11, "2001.");
  // Temperature 61 degrees C; solar radiation below 0.
  set_columns(f.temperature, 7, 6, "  61.0");
  set_columns(f.solar, 8, 13, "   -0.1");
  const std::string m = message_of([&] { check_climate(f.load(), 3); });
  // One spoiled thing of each kind, a year label and three values, gives four problems in a single
  // message, so a user can correct them in one pass.
  EXPECT_NE(m.find("climate files: 4 problems:"), std::string::npos) << m;
  EXPECT_NE(m.find("p.dat:79: year block 3 (lines 79-115): expected year 2003 (the year of the "
                   "block's other lines), found 2002"),
            std::string::npos)
      << m;
  EXPECT_NE(m.find("p.dat:5: year block 1, day 1 (columns 11-15): expected a daily "
                   "precipitation of 0 to 2000 mm, found 2001"),
            std::string::npos)
      << m;
  EXPECT_NE(m.find("t.dat:7: year block 1, day 21 (columns 6-11): expected a daily mean air "
                   "temperature of -90 to 60 degrees C, found 61"),
            std::string::npos)
      << m;
  EXPECT_NE(m.find("r.dat:8: year block 1, day 32 (columns 13-19): expected a daily solar "
                   "radiation of 0 to 50 MJ/m2, found -0.1"),
            std::string::npos)
      << m;
}

TEST(ClimateChecks, LangleyLimitsAndYearsNeeded) {
  ScratchDir dir;
  CheckedFiles f(dir);
  f.solar = climate_file(ClimateKind::SolarLangleys, 1, f.years,
                         [](int, int day) { return day == 40 ? 1250.0 : 1150.0; });
  const std::string m = message_of([&] { check_climate(f.load(), 5); });
  EXPECT_NE(m.find("r.dat:8: year block 1, day 40 (columns 60-65): expected a daily solar "
                   "radiation of 0 to 1200 langleys (unit code 1), found 1250"),
            std::string::npos)
      << m;
  // The shortage of years is reported in the same message as the bad values, so a short file does
  // not hide them.
  EXPECT_NE(m.find("p.dat: holds 3 years (complete blocks of 37 lines), the run needs 5"),
            std::string::npos)
      << m;
}

TEST(Climate, MissingFileNamesItsRole) {
  ScratchDir dir;
  const auto p = dir.write("p.dat", climate_file(ClimateKind::Precip, 2, {2001}, precip_value));
  const auto r = dir.write("r.dat", climate_file(ClimateKind::SolarMetric, 2, {2001}, solar_value));
  // The path none.dat is never written, so the load fails on the second file. The message must say
  // which of the three files it was as well as give the path.
  const std::string m = message_of([&] { load_climate(p, dir.file("none.dat"), r); });
  EXPECT_NE(m.find("temperature file"), std::string::npos) << m;
  EXPECT_NE(m.find("none.dat"), std::string::npos) << m;
}

}  // namespace
}  // namespace lysim::testing
