// Grid series files: the line layout (2403 characters ending in FIN), the
// header rule, leap series years and the day values in millimetres.
#include <gtest/gtest.h>

#include <string>

#include "output/report_common.hpp"
#include "output_test_state.hpp"

namespace lysim::testing {
namespace {

using testing::blanks;
using testing::lines_of;
using testing::OutputCell;

// The header as the file format prints it: 28-character label, the 2196
// columns of the two-day values, then the 151-character label.
const std::string kSeriesHeader =
    "NMAILLE    XC        YC     " + blanks(2196) +
    "    MOIS1         MOIS2      MOIS3      MOIS4      MOIS5      MOIS6         MOIS7      "
    "MOIS8      MOIS9      MOIS10     MOIS11        MOIS12      ANNEE";

// The last day of a one-year run, with the series year elsewhere so that
// the day's own values are not stored over the test's values.
void to_last_day(OutputCell& c, int cell_number) {
  c.run.series_year = 2;
  c.s.site.cell_number = cell_number;
  c.s.calendar.day_of_year = 365;
}

TEST(SeriesFiles, LineOfTwoDayMonthlyAndAnnualTotals) {
  OutputCell c(2);
  to_last_day(c, 1);
  for (int d = 1; d <= 365; ++d) c.s.series.series_daily[d][1] = 0.5;
  output::series_day(c.s, c.s.series, c.out);

  // Two-day sums of 0.5 mm days, the 183rd holding day 365 alone.
  std::string expected = "     1     1000.5     2000.3";
  for (int i = 1; i <= 182; ++i) expected += "    1.000000";
  expected += "    0.500000";
  const char* months[12] = {"15.5000", "14.0000", "15.5000", "15.0000", "15.5000", "15.0000",
                            "15.5000", "15.5000", "15.0000", "15.5000", "15.0000", "15.5000"};
  for (const char* m : months) expected += blanks(6) + m;
  expected += "       182.5000     FIN";

  const auto lines = lines_of(c.out.series[1]);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], kSeriesHeader);
  EXPECT_EQ(lines[0].size(), 2375u);
  EXPECT_EQ(lines[1], expected);
  EXPECT_EQ(lines[1].size(), 2403u);

  // Every file gets its header and line; a component without water is zeros.
  const auto other = lines_of(c.out.series[12]);
  ASSERT_EQ(other.size(), 2u);
  EXPECT_EQ(other[1].size(), 2403u);
  EXPECT_EQ(other[1].substr(28, 24), "    0.000000    0.000000");
  EXPECT_EQ(other[1].substr(2380), "         0.0000     FIN");
  EXPECT_TRUE(c.out.console.empty());
}

TEST(SeriesFiles, HeaderAboveCellsNumberedOneOrLess) {
  for (int cell : {0, 1, 2, 37}) {
    OutputCell c(2);
    to_last_day(c, cell);
    output::series_day(c.s, c.s.series, c.out);
    for (int comp = 1; comp <= kSeriesComponents; ++comp) {
      const auto lines = lines_of(c.out.series[comp]);
      ASSERT_EQ(lines.size(), cell <= 1 ? 2u : 1u) << "cell " << cell;
      if (cell <= 1) {
        EXPECT_EQ(lines[0], kSeriesHeader);
      }
      EXPECT_EQ(lines.back().size(), 2403u);
    }
  }
}

TEST(SeriesFiles, NothingWrittenBeforeTheLastDayOfTheRun) {
  OutputCell c(2, 3);
  c.s.calendar.year_index = 2;
  c.s.calendar.day_of_year = 365;  // last day of year 2 of 3
  output::series_day(c.s, c.s.series, c.out);
  for (int comp = 1; comp <= kSeriesComponents; ++comp) EXPECT_TRUE(c.out.series[comp].empty());
}

TEST(SeriesFiles, LeapSeriesYearUsesTheCalendarOf365Days) {
  OutputCell c(2);
  to_last_day(c, 5);
  c.s.climate.days_in_year = 366;
  c.s.calendar.day_of_year = 366;
  for (int d = 1; d <= 366; ++d) c.s.series.series_daily[d][1] = d;
  output::series_day(c.s, c.s.series, c.out);

  const auto lines = lines_of(c.out.series[1]);
  ASSERT_EQ(lines.size(), 1u);
  const std::string& line = lines[0];
  ASSERT_EQ(line.size(), 2403u);
  auto two_day = [&](int i) { return line.substr(28 + 12 * (i - 1), 12); };
  auto monthly = [&](int m) { return line.substr(2224 + 13 * (m - 1), 13); };
  EXPECT_EQ(two_day(1), "    3.000000");                // days 1 + 2
  EXPECT_EQ(two_day(30), "  119.000000");               // 28 and 29 February: 59 + 60
  EXPECT_EQ(two_day(183), "  731.000000");              // 365 + 366
  EXPECT_EQ(monthly(2), "    1274.0000");               // days 32 to 59
  EXPECT_EQ(monthly(3), "    2325.0000");               // days 60 to 90 (29 Feb to 30 Mar)
  EXPECT_EQ(line.substr(2380, 15), "     66795.0000");  // days 1 to 365, day 366 left out
  // Not the series year: no notice.
  EXPECT_TRUE(c.out.console.empty());
}

TEST(SeriesFiles, LeapSeriesYearNoticeOnEveryDay) {
  OutputCell c(2, 2);
  c.s.climate.days_in_year = 366;
  for (int day : {1, 200}) {
    c.s.calendar.day_of_year = day;
    output::series_day(c.s, c.s.series, c.out);
  }
  const std::string notice =
      " ATTENTION: ANN\xC9"
      "E   DES DONN\xC9"
      "ES JOURNALIERES N,EST PAS DE 365 JOURS\n";
  EXPECT_EQ(c.out.console, notice + notice);
}

TEST(SeriesFiles, DayValuesInMillimetres) {
  OutputCell c(2, 2);
  c.s.calendar.day_of_year = 7;
  c.s.climate.daily_precipitation[7] = 0.5f;
  c.s.day.et_today = 0.07f;
  c.s.sub.lateral_drainage[1] = 0.4;
  c.s.sub.recirc_drained[1] = 0.1;
  c.s.sub.percolation[1] = 2e-5;
  c.s.day.subsurface_evap_today = 1.0f;
  output::series_day(c.s, c.s.series, c.out);

  const auto& row = c.s.series.series_daily[7];
  EXPECT_EQ(row[1], 12.699999809265137);     // 0.5 * 25.4 in single precision
  EXPECT_EQ(row[3], 1.777999997138977);      // 0.07 * 25.4 in single precision
  EXPECT_EQ(row[4], 12.699999809265137);     // drainage with its recirculated share
  EXPECT_EQ(row[5], 0.0005079999923706055);  // 2e-5 * 25.4 in double
  EXPECT_EQ(row[12], 25.399999618530273);
  EXPECT_EQ(row[2], 0.0);
  EXPECT_EQ(c.s.series.series_daily[8][1], 0.0);
}

// A series year outside the run stores no day: the lines of the last day
// are written all the same, with every value 0.
TEST(SeriesFiles, SeriesYearOutsideTheRunGivesZeroLines) {
  for (int series_year : {0, 3}) {
    OutputCell c(2, 2);
    c.run.series_year = series_year;
    for (int y = 1; y <= 2; ++y) {
      c.s.calendar.year_index = y;
      for (int d = 1; d <= 365; ++d) {
        c.s.calendar.day_of_year = d;
        c.s.climate.daily_precipitation[d] = 0.5f;
        c.s.day.et_today = 0.1f;
        output::series_day(c.s, c.s.series, c.out);
      }
    }
    std::string expected = "     1     1000.5     2000.3";
    for (int i = 1; i <= 183; ++i) expected += "    0.000000";
    for (int m = 1; m <= 12; ++m) expected += "       0.0000";
    expected += "         0.0000     FIN";
    for (int comp : {1, 3}) {
      const auto lines = lines_of(c.out.series[comp]);
      ASSERT_EQ(lines.size(), 2u) << series_year;
      EXPECT_EQ(lines[1], expected) << series_year;
    }
    EXPECT_TRUE(c.out.console.empty());
  }
}

}  // namespace
}  // namespace lysim::testing
