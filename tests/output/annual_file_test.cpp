// Annual totals file: the header rule, the 152-character year, average and
// deviation lines, the conversion to millimetres and the averaged years.
#include <gtest/gtest.h>

#include <string>

#include "driver/cell.hpp"
#include "output/output.hpp"
#include "output_test_state.hpp"

namespace lysim::testing {
namespace {

using testing::blanks;
using testing::lines_of;
using testing::OutputCell;

// Checks the text that the annual output receives, down to single columns, by filling a small
// cell's state and running the year-end and averaging routines on it. A typical test builds an
// OutputCell, sets its layer profile, stores totals in inches, calls OUTYR, OUTAV or
// year_end_tallies_and_reports, and splits c.out.annual into lines. The profile has to be set
// before the call, because the layer numbers printed beside drainage and percolation come from it.
// The year-end routine also gathers the sums over the years, which are the input OUTAV averages.
const std::string kHeader1 =
    " ANNUAL TOTALS FOR EACH 250X250 (M) GRID ELEMENT IN MM PER M2  (FOR M3 MULTIPLY BY 62.5), "
    "AVERAGES (A) AND STANDARD DEVIATIONS (s) ";
const std::string kHeader2 =
    "  MAILLE   XC          YC        YEAR   PRECIPIT    RUNOFF     EVT    LYR   DRNAGE  LYR   "
    "DRNAGE  LYR   DRNAGE  LYR  PERCOL   LYR   PERCOL  LYR    PERCOL";

// Subprofile 1: layers 1-3 with drainage layer 2 over liner 3; subprofile 2:
// layer 4 down to the bottom.
void two_subprofiles(OutputCell& c) { c.profile({1, 2, 3, 1}, {3, 4}, {2}); }

// Totals in inches, indexed by subprofile. With two_subprofiles, drainage 1 belongs to layer 2,
// and percolation 1 and 2 pass through layers 3 and 4.
void year_totals(OutputCell& c) {
  auto& y = c.s.year;
  y.annual_precipitation = 40.0f;
  y.annual_runoff = 1.5f;
  y.annual_et = 20.25f;
  y.annual_lateral_drainage[1] = 3.125f;
  y.annual_percolation[1] = 0.5f;
  y.annual_percolation[2] = 0.25f;
}

// The header needs both conditions, so one case breaks each: cell 1 in 1961 is too late, and cell
// 2 in 1955 is not the first cell.
TEST(AnnualFile, HeaderOnlyAboveCellOneBefore1961) {
  struct Case {
    int cell, year;
    bool header;
  };
  for (const Case& k : {Case{1, 1960, true}, Case{1, 1961, false}, Case{2, 1955, false}}) {
    SCOPED_TRACE(::testing::Message() << "cell " << k.cell << ", year " << k.year);
    OutputCell c(1);
    c.run.summary_output_switch = 0;
    two_subprofiles(c);
    year_totals(c);
    c.s.site.cell_number = k.cell;
    // A fresh OutputCell has year index 1, so slot 1 is the year that gets printed.
    c.s.calendar.years[1] = k.year;
    OUTYR(c.s, c.out);

    // A layer slot is a 4-character layer number and a 10-character value; unused slots print
    // layer 0 and 0.000. The width is 38 for cell, position and year, 30 for the three totals and
    // 6 x 14 for the slots, 152 in all.
    const std::string year_line =
        std::string(k.cell == 1 ? "    1" : "    2") + "      1000.5      2000.3    " +
        std::to_string(k.year) + " " + "    40.000     1.500    20.250" +
        "   2     3.125   0     0.000   0     0.000" + "   3     0.500   4     0.250   0     0.000";
    const auto lines = lines_of(c.out.annual);
    if (k.header) {
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_EQ(lines[0], kHeader1);
      EXPECT_EQ(lines[1], kHeader2);
    } else {
      ASSERT_EQ(lines.size(), 1u);
    }
    // The year line comes last with or without the header, so back() finds it in each case.
    EXPECT_EQ(lines.back(), year_line);
    EXPECT_EQ(lines.back().size(), 152u);
  }
}

TEST(AnnualFile, MetricYearLineInMillimetresAndCarriedStorageBackInInches) {
  OutputCell c(2);
  two_subprofiles(c);
  year_totals(c);
  // Both storages end up in inches again after the millimetre output, and 3.46f returns one float
  // step higher. The exact comparisons below therefore fix the precision and order of the two
  // conversions.
  c.s.year.profile_water = 3.46f;
  c.s.year.end_storage = 3.46f;
  c.run.monthly_output_switch = 0;
  year_end_tallies_and_reports(c.s, c.out);

  const auto lines = lines_of(c.out.annual);
  // Cell 1 in 1960 gets both header lines, so the year line is the third.
  ASSERT_EQ(lines.size(), 3u);
  // Columns 38 to 67 hold precipitation, runoff and ET: 40, 1.5 and 20.25 in. times 25.4.
  EXPECT_EQ(lines[2].substr(38, 30), "  1016.000    38.100   514.350");
  EXPECT_EQ(lines[2].substr(68, 14), "   2    79.375");
  // Millimetres and back: not quite the value carried in.
  EXPECT_EQ(c.s.year.profile_water, 3.4600002765655518f);
  EXPECT_EQ(c.s.year.end_storage, 3.4600002765655518f);
  EXPECT_EQ(c.s.year.annual_precipitation, 40.0f);  // the year's totals stay in inches
}

TEST(AnnualFile, NoYearLineWithoutTheAnnualSwitch) {
  OutputCell c(1);
  c.run.annual_output_switch = 0;
  two_subprofiles(c);
  year_totals(c);
  c.run.monthly_output_switch = 0;
  year_end_tallies_and_reports(c.s, c.out);
  EXPECT_TRUE(c.out.annual.empty());
  EXPECT_TRUE(c.out.report.empty());
  // The sums are gathered all the same (inches).
  EXPECT_EQ(c.s.cell.annual_sum_precipitation, 40.0f);
  EXPECT_EQ(c.s.cell.annual_sumsq_precipitation, 1600.0f);
}

TEST(AnnualFile, ValueTooWideIsAsterisks) {
  OutputCell c(1);
  two_subprofiles(c);
  year_totals(c);
  c.s.calendar.years[1] = 1990;
  // With three decimals this value needs 12 characters, two more than its field has.
  c.s.year.annual_precipitation = 1.0e7f;
  OUTYR(c.s, c.out);
  EXPECT_EQ(lines_of(c.out.annual)[0].substr(38, 10), "**********");
}

// Two averaged years: precipitation 30 and 50, runoff 1 and 2, lateral
// drainage 2 and 2, percolation 0.5 and 0.5 (inches).
void two_year_sums(OutputCell& c) {
  // For n = 2 the deviation is sqrt((sumsq - sum * sum / n) / (n - 1)). Precipitation gives 3400 -
  // 6400 / 2 = 200 and runoff 5 - 9 / 2 = 0.5, while drainage and percolation give 0.
  auto& t = c.s.cell;
  t.annual_sum_precipitation = 80.0f;
  t.annual_sumsq_precipitation = 3400.0f;
  t.annual_sum_runoff = 3.0f;
  t.annual_sumsq_runoff = 5.0f;
  t.annual_sum_lateral_drainage[1] = 4.0f;
  t.annual_sumsq_lateral_drainage[1] = 8.0f;
  t.annual_sum_percolation[1] = 1.0f;
  t.annual_sumsq_percolation[1] = 0.5f;
}

TEST(AnnualFile, AverageAndDeviationLines) {
  OutputCell c(1, 2);
  c.profile({1, 2, 3}, {3}, {2});
  two_year_sums(c);
  OUTAV(c.s, c.out);

  const auto lines = lines_of(c.out.annual);
  ASSERT_EQ(lines.size(), 2u);
  // Means 40, 1.5, 0; deviations sqrt(200) and sqrt(0.5).
  EXPECT_EQ(lines[0], "    1      1000.5      2000.3   A     " +
                          std::string("    40.000     1.500     0.000") +
                          "   2     2.000   0     0.000   0     0.000" +
                          "   3     0.500   0     0.000   0     0.000");
  // The deviation line leaves cell, position and layer numbers blank but keeps their width, so its
  // values stand under the averages.
  EXPECT_EQ(lines[1], blanks(29) + "   s     " + "    14.142     0.707     0.000" + blanks(4) +
                          "     0.000    " + "     0.000    " + "     0.000    " +
                          "     0.000    " + "     0.000    " + "     0.000");
  EXPECT_EQ(lines[0].size(), 152u);
  EXPECT_EQ(lines[1].size(), 152u);
}

TEST(AnnualFile, MetricAveragesAndASingleAveragedYear) {
  {
    OutputCell c(2, 2);
    c.profile({1, 2, 3}, {3}, {2});
    two_year_sums(c);
    OUTAV(c.s, c.out);
    const auto lines = lines_of(c.out.annual);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(38, 10), "  1016.000");
    EXPECT_EQ(lines[1].substr(38, 10), "   359.210");  // sqrt(200) in mm
  }
  {
    // Years 3 of 3 averaged: one year, mean = its value, no deviation.
    OutputCell c(1, 3);
    // Three years less two skipped leave n = 1, where n - 1 would be a zero divisor; the deviation
    // has to print as 0 instead.
    c.run.average_skip_years = 2;
    c.profile({1, 2, 3}, {3}, {2});
    c.s.cell.annual_sum_precipitation = 30.0f;
    c.s.cell.annual_sumsq_precipitation = 900.0f;
    c.s.cell.annual_sum_runoff = 2.0f;
    c.s.cell.annual_sumsq_runoff = 7.0f;  // not a square of the sum: still no spread
    OUTAV(c.s, c.out);
    const auto lines = lines_of(c.out.annual);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(38, 20), "    30.000     2.000");
    EXPECT_EQ(lines[1].substr(38, 20), "     0.000     0.000");
  }
}

TEST(AnnualFile, SumsLeaveOutTheSkippedYears) {
  OutputCell c(1, 5);
  c.run.average_skip_years = 2;
  c.run.annual_output_switch = 0;
  c.profile({1}, {1});
  for (int y = 1; y <= 5; ++y) {
    // The skip rule depends on the year index, so it has to move with the loop. Years 1 and 2 add
    // nothing; the rest give 3 + 4 + 5 = 12 and 9 + 16 + 25 = 50.
    c.s.calendar.year_index = y;
    c.s.year.annual_precipitation = static_cast<float>(y);
    year_end_tallies_and_reports(c.s, c.out);
  }
  EXPECT_EQ(c.s.cell.annual_sum_precipitation, 12.0f);  // years 3 to 5
  EXPECT_EQ(c.s.cell.annual_sumsq_precipitation, 50.0f);
}

}  // namespace
}  // namespace lysim::testing
