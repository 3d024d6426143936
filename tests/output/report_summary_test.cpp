// Year-end and cell-end report sections: the averages over a run with
// skipped years, the subsurface inflow rows of a leap and a common year, the
// metric annual section with the four balance values carried back in
// inches, and the metric maximum head over a drained liner.
// Expected values were worked out by hand and with 32-bit arithmetic in a
// small independent script (libm's float functions for the mound).
#include <gtest/gtest.h>

#include <string>

#include "driver/cell.hpp"
#include "output/output.hpp"
#include "output_test_state.hpp"
#include "subsurface/subsurface.hpp"

namespace lysim::testing {
namespace {

using testing::blanks;
using testing::count_of;
using testing::OutputCell;

// Three years, the first left out of the annual averages. January
// precipitation 1, 2 and 3 inches (monthly mean over all 3 years: 2, deviation
// 1); annual precipitation of the averaged years 20 and 30 (mean 25,
// deviation sqrt(50)).
void three_years_one_skipped(OutputCell& c) {
  c.run.average_skip_years = 1;
  c.profile({1}, {1});
  c.s.cell.monthly_sum_precipitation[1] = 6.0f;
  c.s.cell.monthly_sumsq_precipitation[1] = 14.0f;
  c.s.cell.annual_sum_precipitation = 50.0f;
  c.s.cell.annual_sumsq_precipitation = 1300.0f;
}

TEST(Averages, MonthlyOverAllYearsAnnualOverTheAveragedOnes) {
  struct Case {
    int units;
    const char* title;
    std::string monthly_mean, monthly_sd;
    const char* annual;
  };
  const Case cases[] = {
      {1, "AVERAGE MONTHLY VALUES IN INCHES FOR YEARS 1960 THROUGH 1962",
       "     TOTALS" + blanks(14) + "   2.00     0.00",
       "     STD. DEVIATIONS" + blanks(5) + "   1.00     0.00",
       // 6.25 ha = 15.4437494 acres (single precision): 1401520.4 cubic feet.
       "  PRECIPITATION                  25.00    (   7.071)    1401520.4     100.00\n"},
      // 6.25 ha: 6.25 x 10 x 635 mm = 39687.5 m3; sqrt(50) x 25.4 = 179.605.
      {2, "AVERAGE MONTHLY VALUES (MM) FOR YEARS 1960 THROUGH 1962",
       "     TOTALS" + blanks(14) + "  50.80     0.00",
       "     STD. DEVIATIONS" + blanks(5) + "  25.40     0.00",
       "  PRECIPITATION                 635.00    ( 179.605)      39687.5     100.00\n"},
  };
  for (const Case& k : cases) {
    OutputCell c(k.units, 3);
    three_years_one_skipped(c);
    OUTAV(c.s, c.out);
    const std::string& r = c.out.report;
    EXPECT_EQ(count_of(r, k.title), 1) << k.units;
    EXPECT_EQ(count_of(r, "FOR YEARS 1960 THROUGH 1962"), 2) << k.units;  // both titles
    EXPECT_EQ(count_of(r, "\n" + k.monthly_mean), 1) << k.units;
    EXPECT_EQ(count_of(r, "\n" + k.monthly_sd), 1) << k.units;
    EXPECT_EQ(count_of(r, std::string("\n") + k.annual), 1) << k.units;
  }
}

// Layer 2 receives 0.01 inch a day of subsurface inflow.
void inflow_profile(OutputCell& c) {
  c.profile({1, 1}, {2});
  c.s.layers.has_inflow[2] = 1;
  c.s.layers.subsurface_inflow[2] = 0.01f;
}

TEST(MonthlySection, SubsurfaceInflowCountsTheDaysOfEachMonth) {
  struct Case {
    int year;
    const char* january_to_june;
  };
  for (const Case& k : {Case{1960, "  0.3100  0.2900  0.3100  0.3000  0.3100  0.3000"},
                        Case{1961, "  0.3100  0.2800  0.3100  0.3000  0.3100  0.3000"}}) {
    OutputCell c(1);
    inflow_profile(c);
    c.s.calendar.years[1] = k.year;
    monthly_layer_inflow(c.s);
    OUTMO(c.s, c.out);
    const std::string row = " SUBSURFACE INFLOW INTO  " + blanks(7) + k.january_to_june +
                            "\n   LAYER  2" + blanks(21) +
                            "  0.3100  0.3100  0.3000  0.3100  0.3000  0.3100\n";
    EXPECT_EQ(count_of(c.out.report, row), 1) << k.year;
  }
}

TEST(Averages, SubsurfaceInflowOfTheLastYearInMillimetres) {
  OutputCell c(2);
  inflow_profile(c);
  c.s.calendar.years[1] = 1960;  // leap: February has 29 days
  monthly_layer_inflow(c.s);
  OUTMO(c.s, c.out);
  annual_layer_inflow(c.s);
  OUTYR(c.s, c.out);
  OUTAV(c.s, c.out);
  const std::string& r = c.out.report;
  // Monthly section and monthly averages: 29 x 0.01 in. = 7.366 mm.
  EXPECT_EQ(count_of(r, " SUBSURFACE INFLOW INTO  " + blanks(7) +
                            "   7.874   7.366   7.874   7.620   7.874   7.620\n"),
            1);
  EXPECT_EQ(count_of(r,
                     "   SUBSURFACE INFLOW INTO LAYER  2\n   -------------------------------\n"
                     "     TOTALS" +
                         blanks(14) + "   7.8740   7.3660   7.8740   7.6200   7.8740   7.6200\n"),
            1);
  // The year (365 days here): 3.65 in. = 92.709991 mm, on 6.25 ha 5794.375 m3.
  EXPECT_EQ(count_of(r, "\n   SUBSURFACE INFLOW INTO LAYER  2  " + std::string("       92.709991") +
                            "  " + "     5794.375" + " " + "     0.00\n"),
            1);
  EXPECT_EQ(count_of(r, "\n  SUBSURFACE INFLOW INTO" + blanks(6) + "   92.70999" + blanks(14) +
                            "    5794.375" + " " + "   0.00000\n    LAYER  2\n"),
            1);
}

TEST(AnnualSection, MetricSnowWaterAndTheFourCarriedValuesBackInInches) {
  OutputCell c(2);
  c.profile({1}, {1});
  auto& y = c.s.year;
  y.annual_precipitation = 10.0f;  // 254 mm
  y.start_snow_water = 1.3f;
  y.end_snow_water = 0.65f;
  y.profile_water = 1.3f;
  y.end_storage = 0.65f;
  for (int m = 1; m <= 12; ++m) y.monthly_head[1][m] = 0.5f;
  annual_mean_heads(y);
  OUTYR(c.s, c.out);
  const std::string& r = c.out.report;
  // 1.3 in. = 33.02 mm, 6.25 x 10 x 33.02 = 2063.75 m3, 13 % of 254 mm.
  EXPECT_EQ(count_of(r, "\n   SNOW WATER AT START OF YEAR    " + std::string("         33.020") +
                            blanks(5) + "     2063.750" + " " + "    13.00\n"),
            1);
  EXPECT_EQ(count_of(r, "\n   SNOW WATER AT END OF YEAR      " + std::string("         16.510") +
                            blanks(5) + "     1031.875" + " " + "     6.50\n"),
            1);
  EXPECT_EQ(count_of(r, "\n   SOIL WATER AT START OF YEAR    " + std::string("         33.020") +
                            blanks(5) + "     2063.750\n"),
            1);
  // The writer leaves the state as it was; the cell then rounds the carried
  // values through millimetres and back: 1.3 comes back as 1.2999998.
  EXPECT_EQ(y.start_snow_water, 1.3f);
  EXPECT_EQ(y.annual_head[1], 0.5f);
  round_carried_storage_through_mm(y);
  EXPECT_EQ(y.start_snow_water, 1.2999998331069946f);
  EXPECT_EQ(y.end_snow_water, 0.6499999165534973f);
  EXPECT_EQ(y.profile_water, 1.2999998331069946f);
  EXPECT_EQ(y.end_storage, 0.6499999165534973f);
}

// Drainage layer 2 and liner 4: segment 2 (0.6 in., 200 in./day) is the
// drainage segment, segment 1 (10 in., 100 in./day) lies above it.
TEST(PeakValues, MetricMaximumHeadFromTheHeadInInchesAndDrainagePlusRecirculation) {
  OutputCell c(2);
  c.profile({1, 2, 1, 3}, {4}, {2});
  auto& sub = c.s.sub;
  sub.subprofile_first_seg[1] = 1;
  sub.subprofile_drain_seg[1] = 2;
  sub.subprofile_bottom_seg[1] = 3;
  auto& sg = c.s.segs;
  sg.seg_count = 3;
  sg.seg_thickness_d[1] = 10.0;
  sg.seg_sat_conductivity_d[1] = 100.0;
  sg.seg_thickness_d[2] = 0.6;
  sg.seg_sat_conductivity_d[2] = 200.0;
  c.s.layers.drain_length[2] = 100.0f;  // feet
  c.s.layers.drain_slope[2] = 2.0f;
  c.s.layers.recirc_percent[2] = 20.0f;
  c.s.cell.peak_head[1] = 1.0f;  // inches: 25.4 mm, back to 1 inch for the conductivity
  c.s.cell.peak_lateral_drainage[1] = 0.1f;
  c.s.cell.peak_recirculation[1] = 0.02f;
  OUTPEK(c.s, peak_mounds(c.s), c.out);
  const std::string& r = c.out.report;
  EXPECT_EQ(count_of(r, "\n       DRAINAGE COLLECTED FROM LAYER  2     " +
                            std::string("      2.54000        158.75000\n")),
            1);
  EXPECT_EQ(count_of(r, "\n       DRAINAGE RECIRCULATED FROM LAYER  2  " +
                            std::string("      0.50800         31.75000\n")),
            1);
  // Conductivity over 1 inch above the liner: 0.6 x 200 + 0.4 x 100 = 160
  // in./day; drainage 3.048 mm/day; mound by the R > 0.25 formula.
  const std::string max_head = "\n       MAXIMUM HEAD ON TOP OF LAYER  4" + blanks(8) +
                               "  522.310\n\n" + "       LOCATION OF MAXIMUM HEAD IN LAYER  2\n" +
                               blanks(13) + "(DISTANCE FROM DRAIN)    " + blanks(8) +
                               "   16.6 METERS\n";
  EXPECT_EQ(count_of(r, max_head), 1);
}

}  // namespace
}  // namespace lysim::testing
