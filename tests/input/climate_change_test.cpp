// Climate-change tables and the change of a station's weather: bad tables
// as located errors, the arithmetic on the days as read (against values
// taken from the file's text here), the headers' normals, the winter
// radiation, and the rows of single stations.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "input/climate.hpp"
#include "input/climate_change.hpp"
#include "support/case_files.hpp"
#include "support/checks.hpp"

namespace lysim::testing {
namespace {

constexpr const char* kHeader = "month,precipitation_factor,temperature_offset,solar_factor\n";

// Twelve rows "m,p,t,s" (the same values every month), after `header`.
std::string twelve(const std::string& p, const std::string& t, const std::string& s,
                   const std::string& header = kHeader) {
  std::string text = header;
  for (int m = 1; m <= 12; ++m) text += std::to_string(m) + "," + p + "," + t + "," + s + "\n";
  return text;
}

TEST(ClimateChangeTable, BadTablesAreLocatedErrors) {
  struct Case {
    std::string text;
    std::vector<std::string> expected;  // parts of the message
  };
  const std::vector<Case> cases = {
      {"", {"is empty: expected a header line"}},
      {"month,precipitation_factor,temperature_offset\n1,1,0\n",
       {"t.csv:1: the header of the climate-change table lacks the column solar_factor"}},
      {"month;precipitation_factor;temperature_offset;solar_factor\n",
       {"(the cells must be separated by commas)"}},
      {"month,precipitation_factor,temperature_offset,solar_factor,wind\n" +
           std::string("1,1,0,1,3\n"),
       {"t.csv:1: column 5 'wind': not a column of the table"}},
      {kHeader, {"t.csv: no row below the header"}},
      {kHeader + std::string("13,1,0,1\n"),
       {"t.csv:2: month: expected a month 1 to 12, found '13'"}},
      {twelve("1", "0", "1") + "3,1,0,1\n",
       {"t.csv:14: month 3 (a row without a station) is also on line 4: one row per month"}},
      {kHeader + std::string("1,1,0,1\n2,1,0,1\n"),
       {"t.csv: no row for months 3, 4, 5, 6, 7, 8, 9, 10, 11, 12"}},
      {twelve("abc", "0", "1"),
       {"t.csv:2: precipitation_factor: expected a number from 0 to 10", "found 'abc'"}},
      {twelve("-0.1", "0", "1"), {"t.csv:2: precipitation_factor", "found '-0.1'"}},
      {twelve("1", "nan", "1"), {"t.csv:2: temperature_offset: expected a number from -30 to 30"}},
      {twelve("1", "31", "1"), {"found '31'"}},
      {twelve("1", "0", "inf"), {"t.csv:2: solar_factor", "found 'inf'"}},
      {twelve("1", "0", ""), {"solar_factor", "found ''"}},
      {kHeader + std::string("1,1,0\n"), {"t.csv:2: 3 cells, expected 4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(case_index(cases, c));
    ScratchDir d;
    const std::string path = d.write("t.csv", c.text);
    const std::string m = message_of([&] { ClimateChangeTable t(path); });
    for (const std::string& part : c.expected) EXPECT_NE(m.find(part), std::string::npos) << m;
  }
}

TEST(ClimateChangeTable, ColumnsInAnyOrderAndRowsOfStationsCombineMonthByMonth) {
  ScratchDir d;
  std::string text = "station,solar_factor,temperature_offset,precipitation_factor,month\n";
  for (int m = 1; m <= 12; ++m)
    text += ",1," + std::string(m <= 6 ? "-1.5" : "+2") + ",1.1," + std::to_string(m) + "\n";
  text += "UP,0.9,0,0.5,7\n UP , 1 , 0 , 2 , 8 \n";
  text += "NORTH,1,0,1,1\n";  // a station with only its own January
  const ClimateChangeTable t(d.write("t.csv", text));
  EXPECT_FALSE(t.identity());
  const WeatherChange up = t.months_of("UP");
  EXPECT_EQ(up.precipitation_factor[6], 1.1f);
  EXPECT_EQ(up.precipitation_factor[7], 0.5f);
  EXPECT_EQ(up.solar_factor[7], 0.9f);
  EXPECT_EQ(up.temperature_offset[7], 0.0f);
  EXPECT_EQ(up.precipitation_factor[8], 2.0f);
  EXPECT_EQ(up.temperature_offset[9], 2.0f);
  EXPECT_EQ(up.temperature_offset[1], -1.5f);
  const WeatherChange other = t.months_of("LOW");
  EXPECT_EQ(other.precipitation_factor[7], 1.1f);

  // The run's stations: one the table names is missing, and without the
  // stations of a table the column is refused.
  const std::vector<std::string> problems = t.station_problems({"UP", "LOW"});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find(":16: station 'NORTH' is not one of the run's 2 stations"),
            std::string::npos)
      << problems[0];
  EXPECT_TRUE(t.station_problems({"UP", "LOW", "NORTH"}).empty());
  ASSERT_EQ(t.station_problems({}).size(), 1u);
  EXPECT_NE(t.station_problems({})[0].find("station column, but the run's weather is that of one "
                                           "station"),
            std::string::npos);
  EXPECT_NE(t.summary().find("t.csv: precipitation_factor 1.1 1.1"), std::string::npos)
      << t.summary();
  EXPECT_NE(t.summary().find("; station UP: precipitation_factor 1.1 1.1 1.1 1.1 1.1 1.1 0.5 2 "),
            std::string::npos)
      << t.summary();

  // Rows of stations only: a station without rows of its own lacks months.
  std::string own = "station,month,precipitation_factor,temperature_offset,solar_factor\n";
  for (int m = 1; m <= 12; ++m) own += "UP," + std::to_string(m) + ",1,1,1\n";
  const ClimateChangeTable stations(d.write("own.csv", own));
  const std::vector<std::string> lacking = stations.station_problems({"UP", "LOW"});
  ASSERT_EQ(lacking.size(), 1u);
  EXPECT_NE(lacking[0].find("1 station has no row for some month, neither of its own nor without a "
                            "station (station LOW: months 1, 2,"),
            std::string::npos)
      << lacking[0];
  EXPECT_NE(message_of([&] { stations.months_of("LOW"); }).find("station LOW has no row for"),
            std::string::npos);
}

// The example's climate files and the values of their year blocks as text.
struct ExampleClimate {
  ClimateData data = load_climate((example_dir() / "SEA_PRECIP_4Y.DAT").string(),
                                  (example_dir() / "SEA_TEMPER_4Y.DAT").string(),
                                  (example_dir() / "SEA_SOLAR_4Y.DAT").string());
};

WeatherChange months(float p_winter, float p_summer, float t, float s) {
  WeatherChange w;
  w.file = "t.csv";
  for (int m = 1; m <= 12; ++m) {
    w.precipitation_factor[m] = (m <= 2 || m == 12) ? p_winter : (m >= 6 && m <= 8) ? p_summer : 1;
    w.temperature_offset[m] = t;
    w.solar_factor[m] = s;
  }
  return w;
}

// Field k (0..9) of line `line` of a file as a float, parsed here.
float field(const layout::TextFile& f, int line, int first_column, int width, int k) {
  const std::string text(f.line(line).substr(
      static_cast<std::size_t>(first_column - 1) + static_cast<std::size_t>(k * width),
      static_cast<std::size_t>(width)));
  return std::stof(text);
}

TEST(ChangeClimate, EachDayTakesTheChangeOfItsMonthAsA32BitValue) {
  const ExampleClimate base;
  ClimateData c = base.data;
  const WeatherChange w = months(1.15f, 0.8f, 2.0f, 1.0f);
  change_climate(c, w);
  ASSERT_TRUE(c.change.has_value());
  // 2012 is a leap year: day 60 is 29 February, day 61 1 March; day 366 is
  // 31 December. Line n of a block holds days 10 (n - 1) + 1 to 10 n.
  struct Day {
    int day;
    float factor;
  };
  for (const Day& d : {Day{1, 1.15f}, Day{60, 1.15f}, Day{61, 1.0f}, Day{152, 1.0f}, Day{153, 0.8f},
                       Day{244, 0.8f}, Day{245, 1.0f}, Day{336, 1.15f}, Day{366, 1.15f}}) {
    SCOPED_TRACE("day " + std::to_string(d.day));
    const int line = 5 + (d.day - 1) / 10, k = (d.day - 1) % 10;
    const float p = field(base.data.precip, line, 11, 5, k);
    EXPECT_EQ(c.precip_lines.lines[static_cast<std::size_t>(line - 5)].day[k], p * d.factor);
    const float t = field(base.data.temperature, line, 6, 6, k);
    EXPECT_EQ(c.temperature_lines.lines[static_cast<std::size_t>(line - 5)].day[k], t + 2.0f);
  }
  // 2013 is a common year: day 59 is 28 February, day 60 1 March, and the
  // field of day 366 is left as read.
  const std::size_t second = 37;  // the first line of the second block
  EXPECT_EQ(c.precip_lines.lines[second + 5].day[9],
            base.data.precip_lines.lines[second + 5].day[9]);
  EXPECT_EQ(c.precip_lines.lines[second + 5].day[8],
            base.data.precip_lines.lines[second + 5].day[8] * 1.15f);
  EXPECT_EQ(c.temperature_lines.lines[second + 36].day[5],
            base.data.temperature_lines.lines[second + 36].day[5]);
  // The solar radiation and what it gives, unchanged by a factor of 1.
  EXPECT_EQ(c.solar_lines.lines, base.data.solar_lines.lines);
  EXPECT_EQ(c.winter_radiation_north, base.data.winter_radiation_north);
  EXPECT_EQ(c.winter_radiation_south, base.data.winter_radiation_south);

  // The normals of the headers, as a cell reads them.
  auto plain = std::make_unique<SimulationState>(), changed = std::make_unique<SimulationState>();
  rewind_climate(*plain);
  read_climate_headers(*plain, base.data);
  rewind_climate(*changed);
  read_climate_headers(*changed, c);
  EXPECT_EQ(plain->climate_headers.change, nullptr);
  ASSERT_EQ(changed->climate_headers.change, &*c.change);
  for (int m = 1; m <= 12; ++m) {
    SCOPED_TRACE("month " + std::to_string(m));
    EXPECT_EQ(changed->climate_headers.temperature_normals[m],
              plain->climate_headers.temperature_normals[m] + 2.0f);
    EXPECT_EQ(changed->climate_headers.precip_normals[m],
              plain->climate_headers.precip_normals[m] * w.precipitation_factor[m]);
  }
  EXPECT_EQ(changed->climate_headers.station_latitude, plain->climate_headers.station_latitude);
}

TEST(ChangeClimate, TheWinterRadiationFollowsTheSolarRadiationAndTheIdentityChangesNothing) {
  const ExampleClimate base;
  // Doubling is exact in binary floating point: so is the winter radiation.
  ClimateData twice = base.data;
  change_climate(twice, months(1, 1, 0, 2));
  EXPECT_EQ(twice.winter_radiation_north, 2 * base.data.winter_radiation_north);
  EXPECT_EQ(twice.winter_radiation_south, 2 * base.data.winter_radiation_south);
  // Only December's radiation, for a northern cell (days 335 to 365): in the
  // leap year 2012 day 335 is 30 November.
  WeatherChange december = months(1, 1, 0, 1);
  december.solar_factor[12] = 0.5f;
  ClimateData dark = base.data;
  change_climate(dark, december);
  EXPECT_LT(dark.winter_radiation_north, 0.55f * base.data.winter_radiation_north);
  EXPECT_GT(dark.winter_radiation_north, 0.5f * base.data.winter_radiation_north);
  EXPECT_EQ(dark.winter_radiation_south, base.data.winter_radiation_south);

  ClimateData same = base.data;
  change_climate(same, months(1, 1, 0, 1));
  EXPECT_FALSE(same.change.has_value());
  EXPECT_EQ(same.precip_lines.lines, base.data.precip_lines.lines);
  EXPECT_EQ(same.temperature_lines.lines, base.data.temperature_lines.lines);
}

}  // namespace
}  // namespace lysim::testing
