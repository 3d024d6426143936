// Daily section of the report: the daily line in both unit systems, the
// legend and header of each year, the year-end table of subprofiles 4 to 6
// and the closing star lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/output.hpp"
#include "output_test_state.hpp"
#include "support/checks.hpp"

namespace lysim::testing {
namespace {

using testing::blanks;
using testing::lines_of;
using testing::OutputCell;
using testing::repeat;

// The day's values: 0.5 in. of snow, 0.125 runoff, 0.07 ET, zone at 0.25,
// head 1.5 in., drainage 0.4 + 0.1 recirculated, leakage 2e-5 in.
void set_day(OutputCell& c, int day) {
  c.s.calendar.day_of_year = day;
  // Precipitation is stored by day of the year, so the day set here and day_of_year have to agree.
  // The other values are those of the current day and are overwritten by the next call.
  c.s.climate.daily_precipitation[day] = 0.5f;
  c.s.day.runoff_today = 0.125f;
  c.s.day.et_today = 0.07f;
  c.s.sub.liner_head[1] = 1.5;
  c.s.sub.lateral_drainage[1] = 0.4;
  // The DRAIN column shows collected and recirculated drainage together, so 0.4 and 0.1 print as
  // .5000.
  c.s.sub.recirc_drained[1] = 0.1;
  c.s.sub.percolation[1] = 2e-5;
}

// Keeps the two values that OUTDAY changes from one day to the next. One Daily has to serve all
// days of a test: header_done goes from 0 to 1 on the first call, which stops the legend and
// header from being written again.
struct Daily {
  int header_done = 0;
  int columns = 0;
  void call(OutputCell& c) {
    // The two characters land in the AIR and SOIL columns of the daily line, and 0.25f is the
    // water content of the evaporative zone.
    OUTDAY(c.s, c.s.report_work, c.s.series, c.out, 0.25f, header_done, '*', ' ', columns);
  }
};

TEST(DailySection, FirstDayOfASingleSubprofileEnglish) {
  OutputCell c(1);
  c.profile({1, 1}, {2});
  set_day(c, 1);
  Daily d;
  d.call(c);
  EXPECT_EQ(d.header_done, 1);
  // The count covers rain, runoff, ET, zone water, head, drainage and leakage; the day and the two
  // marks are not in it.
  EXPECT_EQ(d.columns, 7);

  // Layer 2 is no liner, so the legend has a LEAK line but no HEAD or DRAIN line. The daily row is
  // 70 characters wide, like the star line above it.
  const std::vector<std::string> expected = {
      "",
      "",
      "",
      "",  // (///)
      "    LEAK  #1:  PERCOLATION OR LEAKAGE THROUGH LAYER  2",
      " ",
      " " + repeat('*', 70),
      "",
      blanks(22) + "DAILY OUTPUT FOR YEAR 1960",
      "  " + repeat('-', 68),
      "          S",
      "  DAY  A  O  RAIN  RUNOFF   ET   E. ZONE   HEAD      DRAIN     LEAK   ",
      "       I  I                       WATER     #1        #1        #1    ",
      "       R  L   IN.    IN.    IN.  IN./IN.    IN.       IN.       IN.   ",
      "  ---  -  -  ----- ------ ------ ------- --------- --------- ---------",
      "",
      // 2X,I3,2X,A1,2X,A1,2X,F5.2,F7.3,F7.3,F8.4,1X,F9.4,1X,G9.4,1X,G9.4
      "  "
      "  1"
      "  "
      "*"
      "  "
      " "
      "  "
      " 0.50"
      "  0.125"
      "  0.070"
      "  0.2500"
      " "
      "   1.5000"
      " "
      ".5000    "
      " "
      ".2000E-04",
  };
  EXPECT_EQ(lines_of(c.out.report), expected);
  // English runs write no grid series.
  for (int comp = 1; comp <= kSeriesComponents; ++comp) EXPECT_TRUE(c.out.series[comp].empty());
}

TEST(DailySection, MetricDailyLineAndWiderFrame) {
  OutputCell c(2);
  // The helper sets the series year to 1, the year under test; 5 moves it away from that year.
  c.run.series_year = 5;
  c.profile({1, 1}, {2});
  set_day(c, 1);
  Daily d;
  d.call(c);
  const auto lines = lines_of(c.out.report);
  // The metric run has the same 17 lines as the English one, so the fixed indexes below point at
  // the same parts of the header.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[6], " " + repeat('*', 100));
  EXPECT_EQ(lines[8], blanks(37) + "DAILY OUTPUT FOR YEAR 1960");
  EXPECT_EQ(lines[9], "  " + repeat('-', 98));
  // The units are mixed on purpose here: heads are in centimetres, all depths of water in
  // millimetres.
  EXPECT_EQ(lines[13], "       R  L   MM     MM     MM    CM/CM     CM        MM        MM    ");
  // Depths x 25.4 and the head x 2.54, each formed in single precision:
  // 0.125 in. is 3.1749999 mm (3.17), the leakage 0.000508 mm.
  EXPECT_EQ(lines[16],
            "  "
            "  1"
            "  "
            "*"
            "  "
            " "
            "  "
            " 12.7"
            "   3.17"
            "   1.78"
            "  0.2500"
            " "
            "   3.8100"
            " "
            "12.70    "
            " "
            ".5080E-03");
}

TEST(DailySection, ClosingStarLineByColumnCount) {
  // Seven values belong to the first subprofile, and each further one adds head, drainage and
  // leakage. The closing line has ten stars per value, so two subprofiles give 10 values and 100
  // stars.
  struct Case {
    int units;
    std::vector<int> types, bottoms;
    int columns, stars;
  };
  const std::vector<Case> cases = {
      {1, {1, 1}, {2}, 7, 70},
      {2, {1, 1}, {2}, 7, 70},  // the metric frame is wider, its closing line is not
      {2, {1, 3, 1}, {2, 3}, 10, 100},
      {1, {1, 3, 1, 3, 1}, {2, 4, 5}, 13, 130},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::case_index(cases, k));
    OutputCell c(k.units);
    c.run.series_year = 5;
    c.profile(k.types, k.bottoms);
    Daily d;
    set_day(c, 364);
    d.call(c);
    // Day 364 is run first to get the header out of the way. Clearing the text then leaves just
    // what day 365 writes: its daily line, a blank line and the stars.
    c.out.report.clear();
    // The helper's year has 365 days, so this day is the last one and brings the closing line.
    set_day(c, 365);
    d.call(c);
    EXPECT_EQ(d.columns, k.columns);
    const auto lines = lines_of(c.out.report);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], " ");
    EXPECT_EQ(lines[2], " " + repeat('*', k.stars));
  }
}

TEST(DailySection, LegendNamesTheUpperLinerLayerAndTheDrainageLayer) {
  {
    // Drainage layer 2, a vertical layer 3, a membrane 4 on a barrier soil 5.
    OutputCell c(1);
    // Type 4 is the membrane and type 3 the barrier soil. The head stands on the upper of the two,
    // layer 4, while leakage is counted below the lower one, layer 5.
    c.profile({1, 2, 1, 4, 3, 1}, {5, 6}, {2});
    set_day(c, 1);
    Daily d;
    d.call(c);
    const auto lines = lines_of(c.out.report);
    EXPECT_EQ(lines[4], "    HEAD  #1:  AVERAGE HEAD ON TOP OF LAYER  4");
    EXPECT_EQ(lines[5],
              "    DRAIN #1:  LATERAL DRAINAGE FROM LAYER  2 (RECIRCULATION AND COLLECTION)");
    EXPECT_EQ(lines[6], "    LEAK  #1:  PERCOLATION OR LEAKAGE THROUGH LAYER  5");
    // Subprofile 2 ends in a vertical layer, so it gets a LEAK line only, though its three columns
    // still count towards the 10.
    EXPECT_EQ(lines[7], "    LEAK  #2:  PERCOLATION OR LEAKAGE THROUGH LAYER  6");
    EXPECT_EQ(lines[8], " ");
    EXPECT_EQ(d.columns, 10);
  }
  {
    // No drainage layer: the layer above the head layer is named.
    OutputCell c(1);
    // The liner is layer 3 and no drainage layer is passed, so the DRAIN line falls back to layer
    // 3 - 1 = 2.
    c.profile({1, 1, 3, 1}, {3, 4});
    set_day(c, 1);
    Daily d;
    d.call(c);
    const auto lines = lines_of(c.out.report);
    EXPECT_EQ(lines[4], "    HEAD  #1:  AVERAGE HEAD ON TOP OF LAYER  3");
    EXPECT_EQ(lines[5],
              "    DRAIN #1:  LATERAL DRAINAGE FROM LAYER  2 (RECIRCULATION AND COLLECTION)");
  }
}

// Year-end table of subprofiles 4 to 6: header, one row per day, stars.
TEST(DailySection, YearEndTableForDeepSubprofiles) {
  // The count grows by three for subprofiles 4 and 5 but by one for the sixth, which shows leakage
  // alone: 16, 19, 20. A table row takes 5 characters for the day and 12 per value, so three
  // values give 41 stars, six give 77 and seven give 89.
  struct Case {
    std::vector<int> types, bottoms;
    int columns, title_indent, stars;
    std::string dash_line, first_row;
  };
  const std::string row4 =
      "  "
      "  1"
      "   "
      "   1.5000"
      "   "
      ".5000    "
      "   "
      ".2000E-04";
  const std::string row5 = row4 +
                           "   "
                           "   2.0000"
                           "   "
                           ".2500    "
                           "   "
                           ".1250    ";
  const std::string row6 = row5 +
                           "   "
                           "3.000    ";
  const std::vector<Case> cases = {
      {{1, 3, 1, 3, 1, 3, 1},
       {2, 4, 6, 7},
       16,
       8,
       41,
       "  ---   ---------   ---------   ---------",
       row4},
      {{1, 3, 1, 3, 1, 3, 1, 3, 1},
       {2, 4, 6, 8, 9},
       19,
       26,
       77,
       "  ---   ---------   ---------   ---------   ---------   ---------   ---------",
       row5},
      {{1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1},
       {2, 4, 6, 8, 10, 11},
       20,
       32,
       89,
       "  ---   ---------   ---------   ---------   ---------   ---------   ---------   "
       "---------",
       row6},
  };
  for (const Case& k : cases) {
    OutputCell c(1);
    c.profile(k.types, k.bottoms);
    auto& sub = c.s.sub;
    sub.liner_head[4] = 1.5;
    sub.lateral_drainage[4] = 0.4;
    sub.recirc_drained[4] = 0.1;
    sub.percolation[4] = 2e-5;
    sub.liner_head[5] = 2.0;
    sub.lateral_drainage[5] = 0.25;
    sub.percolation[5] = 0.125;
    sub.percolation[6] = 3.0;
    Daily d;
    // Only the first and last day are run. The table is built from values kept by day, so the days
    // between them appear as rows of zeros.
    set_day(c, 1);
    d.call(c);
    set_day(c, 365);
    d.call(c);
    EXPECT_EQ(d.columns, k.columns);

    const auto lines = lines_of(c.out.report);
    // The dash line under the table's column heads is the anchor: parts above and below it are
    // checked by their distance from it, whatever the length of the legend and daily lines.
    std::size_t h = 0;
    while (h < lines.size() && lines[h] != k.dash_line) ++h;
    ASSERT_LT(h, lines.size()) << k.columns;
    EXPECT_EQ(lines[h - 5], blanks(k.title_indent) + "DAILY OUTPUT FOR YEAR 1960");
    EXPECT_EQ(lines[h - 7], " " + repeat('-', k.stars));
    EXPECT_EQ(lines[h - 11], " " + repeat('-', 130));
    EXPECT_EQ(lines[h - 12], " ");
    EXPECT_EQ(lines[h + 1], "");
    EXPECT_EQ(lines[h + 2], k.first_row);
    EXPECT_EQ(lines[h + 3].substr(0, 17), "    2      0.0000");
    // Day d stands on line h + 1 + d. The subprofile values did not change between the two calls,
    // so row 365 equals row 1 except for the day.
    EXPECT_EQ(lines[h + 366], k.first_row.substr(0, 2) + "365" + k.first_row.substr(5));
    ASSERT_EQ(lines.size(), h + 369);
    EXPECT_EQ(lines[h + 367], " ");
    EXPECT_EQ(lines[h + 368], " " + repeat('*', k.stars));
    // The daily lines show subprofiles 1 to 3 (13 values).
    EXPECT_EQ(lines[h - 13].size(), 130u);
  }
}

// A leap year: 366 daily lines and a 366-row year-end table.
TEST(DailySection, LeapYearTableHas366Rows) {
  OutputCell c(2);
  c.run.series_year = 5;
  c.profile({1, 3, 1, 3, 1, 3, 1}, {2, 4, 6, 7});
  // The year length decides which day closes the year; with 365 here the table would come out a
  // day early.
  c.s.climate.days_in_year = 366;
  Daily d;
  for (int day = 1; day <= 366; ++day) {
    set_day(c, day);
    // A value that differs from day to day shows whether each row holds its own day.
    c.s.sub.percolation[4] = 0.5 * day;  // inches
    d.call(c);
  }
  const auto lines = lines_of(c.out.report);
  std::size_t h = 0;
  while (h < lines.size() && lines[h] != "  ---   ---------   ---------   ---------") ++h;
  ASSERT_LT(h, lines.size());
  // After the dash line come one empty line, 366 rows, a blank line and the stars.
  ASSERT_EQ(lines.size(), h + 2 + 366 + 2);
  EXPECT_EQ(lines[h - 1], "           CM          MM          MM    ");
  // Day 366: leakage 183 in. = 4648.2 mm in G9.4.
  EXPECT_EQ(lines[h + 367], "  366      0.0000   0.000       4648.    ");
  EXPECT_EQ(lines[h + 369], " " + repeat('*', 41));
  // 366 daily lines of 13 values above the table (the dash lines of the
  // header are as wide), the last one day 366.
  int daily = 0;
  for (std::size_t i = 0; i < h; ++i) {
    if (lines[i].size() == 130u && lines[i][4] != '-') ++daily;
  }
  EXPECT_EQ(daily, 366);
  EXPECT_EQ(lines[h - 13].substr(0, 5), "  366");
}

}  // namespace
}  // namespace lysim::testing
