// Runs with a climate change (--climate-change): the identity table gives
// the bytes of a run without it; a scenario's precipitation against the
// days of the file summed here; rows of single stations of a station table,
// each cell the run of it alone with its station's months; bad tables and
// tables that do not fit the run refused before any output is written.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "cli/cli.hpp"
#include "support/case_files.hpp"
#include "support/lysim_cli.hpp"
#include "support/stations.hpp"

namespace lysim::testing {
namespace {

constexpr const char* kHeader = "month,precipitation_factor,temperature_offset,solar_factor";

// A table of one row per month: `values(m)` gives "p,t,s" (and a station
// cell first when the header has one).
std::string table(const std::function<std::string(int)>& values,
                  const std::string& header = kHeader) {
  std::string t = header + "\n";
  for (int m = 1; m <= 12; ++m) t += std::to_string(m) + "," + values(m) + "\n";
  return t;
}

// The worked example's months: 2 deg C warmer, winter wetter, summer drier.
std::string warmer(int m) {
  return std::string(m <= 2 || m == 12 ? "1.15" : m >= 6 && m <= 8 ? "0.80" : "1") + ",+2,1";
}

CliOutcome run_lysim(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"--yes", "--cells", "all"});
  args.push_back(dir.string());
  return run_lysim_cli(args);
}

std::map<std::string, std::string> outputs_of(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& f : kRunOutputs) files[f] = read_bytes(dir / f);
  return files;
}

TEST(ClimateChangeRun, TheIdentityGivesTheBytesOfARunWithoutIt) {
  ExampleCopy plain, same;
  const CliOutcome want = run_lysim(plain.path(), {"--threads", "1", "--maps"});
  ASSERT_EQ(want.status, 0) << want.err;
  const std::string identity =
      same.write("identity.csv", table([](int m) { return m % 2 ? "1,0,1" : "1.0,-0.0,1.00"; }));
  for (const std::string threads : {"1", "2"}) {
    SCOPED_TRACE(threads + " threads");
    const CliOutcome got =
        run_lysim(same.path(), {"--threads", threads, "--maps", "--climate-change", identity});
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_NE(got.err.find("changes nothing (every factor 1, every offset 0)"), std::string::npos);
    EXPECT_EQ(got.out, want.out);
    EXPECT_TRUE(outputs_of(same.path()) == outputs_of(plain.path()));
    for (const std::string map : {"maps/lysim_maps.nc", "maps/recharge_mean.tif", "maps/cells.tif",
                                  "maps/recharge_map.png"})
      EXPECT_TRUE(read_bytes(same.path() / map) == read_bytes(plain.path() / map)) << map;
  }
}

// The days of the first year block of the example's precipitation file
// (2012, a leap year), read from its text here: a 10-column year, then ten
// fields of 5 columns a line.
std::vector<float> first_year_precipitation() {
  std::istringstream in(read_bytes(example_dir() / "SEA_PRECIP_4Y.DAT"));
  std::string line;
  for (int n = 1; n <= 4; ++n) std::getline(in, line);
  std::vector<float> days;
  while (days.size() < 366 && std::getline(in, line))
    for (std::size_t k = 0; k < 10 && days.size() < 366; ++k)
      days.push_back(std::stof(line.substr(10 + 5 * k, 5)));
  return days;
}

// The precipitation of cell 1's first year in the annual totals file (mm).
double first_annual_precipitation(const fs::path& dir) {
  std::istringstream in(read_bytes(dir / "ANNUAL.OUT"));
  int cell = 0, year = 0;
  double x = 0, y = 0, precipitation = 0;
  in >> cell >> x >> y >> year >> precipitation;
  EXPECT_EQ(year, 2012);
  return precipitation;
}

TEST(ClimateChangeRun, TheAnnualPrecipitationIsTheSumOfTheDaysTimesTheFactorsOfTheirMonths) {
  ExampleCopy base, scenario;
  ASSERT_EQ(run_lysim(base.path(), {"--threads", "1"}).status, 0);
  const std::string file = scenario.write("warmer.csv", table(warmer));
  const CliOutcome o = run_lysim(scenario.path(), {"--threads", "2", "--climate-change", file});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("the daily weather is changed as it is read by the climate change " + file +
                       ": precipitation_factor 1.15 1.15 1 1 1 0.8 0.8 0.8 1 1 1 1.15; "
                       "temperature_offset 2 2 2 2 2 2 2 2 2 2 2 2; solar_factor 1 1 1 1 1 1 1 "
                       "1 1 1 1 1"),
            std::string::npos)
      << o.err;

  // The last day of each month of 2012.
  const int month_end[12] = {31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
  const std::vector<float> days = first_year_precipitation();
  ASSERT_EQ(days.size(), 366u);
  double as_read = 0, changed = 0;
  for (int d = 1, m = 1; d <= 366; ++d) {
    if (d > month_end[m - 1]) ++m;
    const float f = m <= 2 || m == 12 ? 1.15f : m >= 6 && m <= 8 ? 0.8f : 1.0f;
    as_read += days[static_cast<std::size_t>(d - 1)];
    changed += days[static_cast<std::size_t>(d - 1)] * f;
  }
  EXPECT_NEAR(first_annual_precipitation(base.path()), as_read, 0.05);
  EXPECT_NEAR(first_annual_precipitation(scenario.path()), changed, 0.05);
  EXPECT_GT(std::fabs(changed - as_read), 10.0);

  const std::string report = read_bytes(scenario.path() / "REPORT.OUT");
  EXPECT_NE(report.find("NOTE:  THE DAILY WEATHER WAS CHANGED AS READ BY THE CLIMATE CHANGE OF\n"
                        "                   " +
                        file + "\n"),
            std::string::npos);
  EXPECT_NE(report.find("\n                    JUN         0.8000           2.00             "
                        "1.0000\n"),
            std::string::npos);
  EXPECT_EQ(read_bytes(base.path() / "REPORT.OUT").find("CLIMATE CHANGE"), std::string::npos);
}

// A station table's stations: UP has rows of its own (and LOW its own
// July), the others take the rows without a station. Every cell is the run
// of it alone with its station's files and a table of its station's months.
TEST(ClimateChangeRun, RowsOfSingleStationsChangeTheirCellsWeatherOnly) {
  StationFolder f(three_stations());
  std::string text = "station,month,precipitation_factor,temperature_offset,solar_factor\n";
  for (int m = 1; m <= 12; ++m) text += "," + std::to_string(m) + ",1.1,+0.5,1\n";
  for (int m = 1; m <= 12; ++m) text += "UP," + std::to_string(m) + ",0.7,-1.25,0.9\n";
  text += "LOW,7,0.5,1,1\n";
  const std::string file = (f.path() / "change.csv").string();
  std::ofstream(file, std::ios::binary) << text;
  std::vector<std::string> args = f.options();
  args.insert(args.end(), {"--climate-change", file, "--threads", "2"});
  const CliOutcome o = run_lysim(f.path(), args);
  ASSERT_EQ(o.status, 0) << o.err;

  const std::map<std::string, std::function<std::string(int)>> months = {
      {"SEA", [](int) { return "1.1,0.5,1"; }},
      {"UP", [](int) { return "0.7,-1.25,0.9"; }},
      {"LOW", [](int m) { return m == 7 ? "0.5,1,1" : "1.1,0.5,1"; }}};
  for (int record : {1, 2, 3, 6}) {
    const DerivedStation& s = f.station_of(record);
    SCOPED_TRACE("record " + std::to_string(record) + ", station " + s.id);
    ScratchDir alone;
    make_single_station_folder(alone.path(), record, s);
    const std::string own = alone.write("own.csv", table(months.at(s.id)));
    const CliOutcome a = run_lysim(alone.path(), {"--climate-change", own});
    ASSERT_EQ(a.status, 0) << a.err;
    // The echo names the table as the station run does.
    std::string fixed = read_bytes(alone.path() / "REPORT.OUT");
    for (std::size_t at = fixed.find(own); at != std::string::npos; at = fixed.find(own, at + 1))
      fixed.replace(at, own.size(), file);
    std::ofstream(alone.path() / "REPORT.OUT", std::ios::binary) << fixed;
    expect_cell_of_run(f.path(), alone.path());
  }
}

TEST(ClimateChangeRun, TablesThatDoNotFitTheRunAreRefusedBeforeAnyOutput) {
  struct Case {
    std::string name;
    bool stations;  // the run has the stations of a table
    std::string text;
    std::vector<std::string> messages;
  };
  const std::string with_station = std::string(kHeader) + ",station";
  std::string four_months = with_station + "\n";
  for (int m = 1; m <= 4; ++m) four_months += std::to_string(m) + ",1,0,1,UP\n";
  const std::vector<Case> cases = {
      {"a station column without stations",
       false,
       table([](int) { return "1,0,1,"; }, with_station),
       {"the table has a station column, but the run's weather is that of one station"}},
      {"a station the run does not have",
       true,
       table([](int) { return "1,0,1,"; }, with_station) + "3,1,0,1,NORTH\n",
       {"change.csv:14: station 'NORTH' is not one of the run's 3 stations (--climate)"}},
      {"stations without some months",
       true,
       four_months,
       {"3 stations have no row for some month", "station UP: months 5, 6, 7"}},
      {"a value that is no number",
       false,
       table([](int m) { return m == 2 ? "1,0,x" : "1,0,1"; }),
       {"change.csv:3: solar_factor: expected a number from 0 to 10", "found 'x'"}},
      {"days the change makes impossible",
       false,
       table([](int) { return "1,0,10"; }),
       {"expected a daily solar radiation of 0 to 50 MJ/m2",
        "(the weather as changed by the climate-change table "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StationFolder f(three_stations());
    const std::string file = (f.path() / "change.csv").string();
    std::ofstream(file, std::ios::binary) << c.text;
    std::vector<std::string> args = {"--climate-change", file};
    if (c.stations)
      for (const std::string& a : f.options()) args.push_back(a);
    const CliOutcome o = run_lysim(f.path(), args);
    EXPECT_EQ(o.status, kExitBadInput) << o.err;
    for (const std::string& m : c.messages) EXPECT_NE(o.err.find(m), std::string::npos) << o.err;
    for (const std::string& out : kRunOutputs) EXPECT_FALSE(fs::exists(f.file(out))) << out;
  }
  ExampleCopy e;
  const CliOutcome missing = run_lysim(e.path(), {"--climate-change", e.file("none.csv")});
  EXPECT_EQ(missing.status, kExitBadInput);
  EXPECT_NE(missing.err.find("cannot open the climate-change table '" + e.file("none.csv")),
            std::string::npos)
      << missing.err;
}

}  // namespace
}  // namespace lysim::testing
